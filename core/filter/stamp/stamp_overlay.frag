// The overlay image; a fully transparent texel writes nothing visible.
precision mediump float;
varying highp vec2 v_texcoord;
uniform sampler2D stampSampler;
void main() {
    vec4 colour = texture2D(stampSampler, v_texcoord);
    if (colour.a == 0.0) {
        gl_FragColor = vec4(0.0);
    } else {
        gl_FragColor = colour;
    }
}
