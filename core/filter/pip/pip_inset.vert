// The inset: camera and mask coordinates per vertex.
attribute highp vec4 a_position;
attribute highp vec4 a_texcoord;
attribute highp vec4 a_maskcoord;
varying highp vec2 texCoord;
varying highp vec2 maskCoord;
void main() {
    texCoord = a_texcoord.xy;
    maskCoord = a_maskcoord.xy;
    gl_Position = a_position;
}
