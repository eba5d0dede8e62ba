// Textured quad (program 104): sprites, face-wide strips, masks and overlay frames.
uniform highp mat4 u_MVPMatrix;
attribute highp vec4 a_position;
attribute highp vec2 a_texcoord;
varying highp vec2 v_texcoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texcoord = a_texcoord;
}
