// The vertex shader of every thumbnail effect: the caller's model-view-projection matrix places the cell,
// its texture matrix maps the camera texture.
precision mediump float;
uniform mat4 u_MVPMatrix;
uniform mat4 u_STMatrix;
attribute vec4 a_position;
attribute vec4 a_texcoord;
varying highp vec2 v_texcoord;

void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texcoord = (u_STMatrix * a_texcoord).xy;
}
