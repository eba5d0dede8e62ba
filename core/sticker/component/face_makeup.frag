// The layer picture, its alpha scaled by the overall makeup opacity.
precision mediump float;

uniform lowp sampler2D texSampler;
uniform float u_displaylevel;
varying highp vec2 v_texcoord;

void main() {
    lowp vec4 colour = texture2D(texSampler, v_texcoord);
    gl_FragColor = vec4(colour.rgb, colour.a * u_displaylevel);
}
