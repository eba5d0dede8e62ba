// A pane: position as given, camera coordinates per vertex.
attribute highp vec4 a_position;
attribute highp vec4 a_texcoord;
varying highp vec2 texCoord;
void main() {
    texCoord = a_texcoord.xy;
    gl_Position = a_position;
}
