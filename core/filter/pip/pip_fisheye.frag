#extension GL_OES_EGL_image_external : require
#ifdef AMD_EGL_image_external_layout_specifier
#extension AMD_EGL_image_external_layout_specifier : enable
#else
#define NV21
#endif
precision mediump float;
// The inset through a fish-eye lens centred on the inset; aspect_ratio is camera height over width.
uniform lowp NV21 samplerExternalOES texSampler;
uniform sampler2D rearMaskSampler;
uniform sampler2D frontMaskSampler;
uniform float mirror_mode;
uniform float blendFactor;
uniform float aspect_ratio;
varying highp vec2 texCoord;
varying highp vec2 maskCoord;
void main() {
    highp vec2 p = texCoord;
    p.x = mirror_mode + (1.0 - 2.0 * mirror_mode) * p.x;
    vec4 m = texture2D(frontMaskSampler, maskCoord);
    highp float a = aspect_ratio;
    highp vec2 q = p;
    q.x = (p.x - (1.0 - a) / 2.0) / a;
    highp vec2 c = vec2(0.5, 0.5);
    highp float d = distance(q, c) + 0.001;
    highp float d1 = d + 1.5 * (1.0 - sqrt(max(1.0 - d * d, 0.0)));
    highp vec2 lens = (q - c) * (d1 / d) * 0.75 + c;
    lens.x = lens.x * a + (1.0 - a) / 2.0;
    vec3 rgb = mix(texture2D(texSampler, lens).rgb, m.rgb, m.a);
    gl_FragColor = vec4(rgb, blendFactor * texture2D(rearMaskSampler, maskCoord).r);
}
