#extension GL_OES_EGL_image_external : require
// Background blur by depth: the blur mixed into the camera colour in proportion to the averaged depth
// map (0 sharp, 1 fully blurred), with a slight contrast lift where it blurs. u_depthPresent is 0 while
// no map is bound, which keeps the picture sharp.
precision mediump float;
varying highp vec2 v_texcoord;
uniform lowp samplerExternalOES texSampler;
uniform lowp sampler2D blurSampler;
uniform lowp sampler2D depthMapSampler;
uniform float blurIntensity;
uniform float u_depthPresent;

void main() {
    vec3 colour = texture2D(texSampler, v_texcoord).rgb;
    vec3 blur = texture2D(blurSampler, v_texcoord).rgb;
    float k = min((blurIntensity + 1.0) * (blurIntensity + 1.0) - 1.0, 1.0);
    float d = texture2D(depthMapSampler, v_texcoord).r * k * u_depthPresent;
    colour = mix(colour, blur, d);
    colour = (colour - 0.5) * (1.0 + d * 0.15 * blurIntensity) + 0.5;
    gl_FragColor = vec4(colour, 1.0);
}
