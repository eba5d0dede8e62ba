#extension GL_OES_EGL_image_external : require
// The camera colour, darkened toward the corners, through the 256 x 1 colour table; then strength,
// desaturation or black and white, and fade toward white.
precision mediump float;
varying highp vec2 v_texcoord;
uniform lowp samplerExternalOES texSampler;
uniform lowp sampler2D colorSampler;
uniform float u_level;
uniform float u_bw;
uniform highp float u_ratio;
uniform float u_saturate;
uniform highp float u_vignette_min;
uniform highp float u_vignette_max;
uniform float u_fade;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

vec3 image_proc(highp vec3 c) {
    return vec3(texture2D(colorSampler, vec2(c.r, 1.0)).r, texture2D(colorSampler, vec2(c.g, 1.0)).g,
                texture2D(colorSampler, vec2(c.b, 1.0)).b);
}

void main() {
    vec4 color = texture2D(texSampler, v_texcoord);
    highp float width = (v_texcoord.x - 0.5) * u_ratio;
    highp float height = v_texcoord.y - 0.5;
    highp float dist = sqrt(width * width + height * height);
    highp vec3 c = color.rgb * (1.0 - smoothstep(u_vignette_min, u_vignette_max, dist));
    vec3 t = image_proc(c);
    if (u_bw == 0.0) {
        t = mix(c, t, u_level);
        float lum = dot(t, kLuma);
        c = mix(t, vec3(lum), u_saturate);
    } else {
        float lum = dot(t, kLuma);
        c = mix(c, vec3(lum), u_level);
    }
    c = mix(c, vec3(1.0), u_fade);
    gl_FragColor = vec4(c, 1.0);
}
