// A tone-curve preset in a thumbnail: each channel looked up in the 256 x 1 colour table, then strength,
// desaturation or black-and-white, and fade. No vignette and no strength scaling.
#extension GL_OES_EGL_image_external : require
precision mediump float;
varying highp vec2 v_texcoord;
uniform lowp samplerExternalOES texSampler;
uniform lowp sampler2D colorSampler;
uniform float u_level;
uniform float u_bw;
uniform float u_saturate;
uniform float u_fade;

void main() {
    vec3 c = texture2D(texSampler, v_texcoord).rgb;
    vec3 t = vec3(texture2D(colorSampler, vec2(c.r, 1.0)).r, texture2D(colorSampler, vec2(c.g, 1.0)).g,
                  texture2D(colorSampler, vec2(c.b, 1.0)).b);
    float k = u_level;
    if (u_bw == 0.0) {
        t = mix(c, t, u_level);
        k = u_saturate;
    }
    float lum = dot(t, vec3(0.299, 0.587, 0.114));
    t = mix(t, vec3(lum), k);
    t = mix(t, vec3(1.0), u_fade);
    gl_FragColor = vec4(t, 1.0);
}
