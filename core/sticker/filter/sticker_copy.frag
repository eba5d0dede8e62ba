// The sticker filter's working image copied to the target, opaque.
precision mediump float;
uniform lowp sampler2D texSampler;
varying highp vec2 v_texcoord;
void main() {
    gl_FragColor = vec4(texture2D(texSampler, v_texcoord).rgb, 1.0);
}
