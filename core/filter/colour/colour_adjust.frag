#extension GL_OES_EGL_image_external : require
// The colour adjustments: the camera colour passes through the enabled stages in this order. Each
// filter enables its stages by defining the switches below to 0 or 1 right after the first line;
// without definitions every stage but brightness is on.
#ifndef USE_TINT
#define USE_TINT 1
#endif
#ifndef USE_SATURATE
#define USE_SATURATE 1
#endif
#ifndef USE_TEMPERATURE
#define USE_TEMPERATURE 1
#endif
#ifndef USE_CONTRAST
#define USE_CONTRAST 1
#endif
#ifndef USE_LEVEL
#define USE_LEVEL 1
#endif
#ifndef USE_BRIGHTNESS
#define USE_BRIGHTNESS 0
#endif

precision mediump float;
uniform lowp samplerExternalOES texSampler;
varying highp vec2 v_texcoord;

#if USE_TINT
uniform vec3 u_tint_color;
// Moves each channel towards 1 by its share of the tint colour.
vec3 tint(vec3 c) {
    return u_tint_color * (1.0 - c) + c;
}
#endif

#if USE_SATURATE
uniform float u_saturate;
// Positive values push colours away from grey; -1 makes grey.
vec3 kalSaturate(vec3 c) {
    float a = (c.r + c.g + c.b) * 0.333;
    return mix(c, vec3(a, a, a), -1.0 * u_saturate);
}
#endif

#if USE_TEMPERATURE
uniform float u_temperature;
uniform float u_temperature_positive;
// Warms (positive) or cools red and blue; green follows the warm share only.
vec3 colorTemperature(vec3 c) {
    float r = c.r + c.r * (1.0 - c.r) * u_temperature;
    float b = c.b - c.b * (1.0 - c.b) * u_temperature;
    float g = c.g + c.g * (1.0 - c.g) * u_temperature_positive;
    return vec3(r, g, b) / max(max(r, 1.0), max(g, b));
}
#endif

#if USE_CONTRAST
uniform float u_contrast;
vec3 contrast(vec3 c) {
    return (c - 0.5) * u_contrast + 0.5;
}
#endif

#if USE_LEVEL
uniform float u_input_shadow;
uniform float u_output_shadow;
uniform float u_input_level;
uniform float u_output_level;
vec3 color_level(vec3 c) {
    return clamp((c - u_input_shadow) / u_input_level * u_output_level + u_output_shadow, 0.0, 1.0);
}
#endif

#if USE_BRIGHTNESS
uniform float u_brightness;
vec3 brightness(vec3 c) {
    return c * (1.0 + u_brightness);
}
#endif

void main() {
    vec3 c = texture2D(texSampler, v_texcoord).rgb;
#if USE_TINT
    c = tint(c);
#endif
#if USE_SATURATE
    c = kalSaturate(c);
#endif
#if USE_TEMPERATURE
    c = colorTemperature(c);
#endif
#if USE_CONTRAST
    c = contrast(c);
#endif
#if USE_LEVEL
    c = color_level(c);
#endif
#if USE_BRIGHTNESS
    c = brightness(c);
#endif
    gl_FragColor = vec4(c, 1.0);
}
