// A makeup layer's mesh: positions in preview pixels through u_MVPMatrix, the layer picture's place.
uniform highp mat4 u_MVPMatrix;
attribute highp vec4 a_position;
attribute highp vec2 a_texcoord;
varying highp vec2 v_texcoord;

void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texcoord = a_texcoord;
}
