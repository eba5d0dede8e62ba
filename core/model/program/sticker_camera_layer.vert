// The full-screen quad of program 102: camera and sticker-layer coordinates side by side.
attribute highp vec4 a_position;
attribute highp vec2 a_texcoord;
attribute highp vec2 a_sticker_texcoord;
varying highp vec2 v_texcoord;
varying highp vec2 v_sticker_texcoord;
void main() {
    gl_Position = a_position;
    v_texcoord = a_texcoord;
    v_sticker_texcoord = a_sticker_texcoord;
}
