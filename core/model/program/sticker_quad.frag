// Textured quad (program 104): the texel as it is, alpha included; blending is the caller's.
precision mediump float;
uniform lowp sampler2D texSampler;
varying highp vec2 v_texcoord;
void main() {
    gl_FragColor = texture2D(texSampler, v_texcoord);
}
