// The overlay quad: placed by u_MVPMatrix, its texture coordinates through u_STMatrix.
uniform highp mat4 u_MVPMatrix;
uniform highp mat4 u_STMatrix;
attribute highp vec4 a_position;
attribute highp vec4 a_texcoord;
varying highp vec2 v_texcoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texcoord = (u_STMatrix * a_texcoord).xy;
}
