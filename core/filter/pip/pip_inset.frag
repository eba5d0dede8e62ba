#extension GL_OES_EGL_image_external : require
#ifdef AMD_EGL_image_external_layout_specifier
#extension AMD_EGL_image_external_layout_specifier : enable
#else
#define NV21
#endif
precision mediump float;
// The inset camera under the overlay mask; the shape mask's red channel is the inset's alpha.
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
    vec3 rgb = mix(texture2D(texSampler, p).rgb, m.rgb, m.a);
    gl_FragColor = vec4(rgb, blendFactor * texture2D(rearMaskSampler, maskCoord).r);
}
