#extension GL_OES_EGL_image_external : require
// Automatic tone correction: saturation, contrast, a saturation that spares the face's hue, levels for
// shadows and highlights, and split toning. The default uniforms reproduce the input.
precision lowp float;
varying highp vec2 v_texcoord;
uniform lowp samplerExternalOES texSampler;
uniform float u_contrast;
uniform float u_saturate;
uniform float u_face_hue;
uniform float u_exists_face;
uniform float u_input_shadow;
uniform float u_output_shadow;
uniform float u_input_level;
uniform float u_output_level;
uniform float u_split_toning_strength;
uniform vec3 u_lowlight_rgb;
uniform vec3 u_highlight_rgb;

// (hue, saturation, lightness), each 0..1.
vec3 rgb2hsl(vec3 color) {
    float maxC = max(max(color.r, color.g), color.b);
    float minC = min(min(color.r, color.g), color.b);
    float lightness = (maxC + minC) * 0.5;
    float delta = maxC - minC;
    float hue = 0.0;
    float saturation = 0.0;
    if (delta != 0.0) {
        saturation = lightness < 0.5 ? delta / (maxC + minC) : delta / (2.0 - maxC - minC);
        vec3 d = ((vec3(maxC) - color) * 0.167 + delta * 0.5) / delta;
        if (color.r == maxC) {
            hue = d.b - d.g;
        } else if (color.g == maxC) {
            hue = 0.333 + d.r - d.b;
        } else {
            hue = 0.667 + d.g - d.r;
        }
        if (hue < 0.0) hue += 1.0;
        if (hue > 1.0) hue -= 1.0;
    }
    return vec3(hue, saturation, lightness);
}

vec3 hsl2rgb(vec3 hsl) {
    vec3 rgb = clamp(abs(mod(hsl.x * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    return clamp(hsl.z + hsl.y * (rgb - 0.5) * (1.0 - abs(2.0 * hsl.z - 1.0)), 0.0, 1.0);
}

vec3 kalSaturate(vec3 color) {
    float avg = (color.r + color.g + color.b) * 0.333;
    return mix(color, vec3(avg), -1.0 * u_saturate);
}

vec3 contrast(vec3 color) {
    return (color - 0.5) * u_contrast + 0.5;
}

vec3 color_level(vec3 color) {
    return clamp((color - u_input_shadow) / u_input_level * u_output_level + u_output_shadow, 0.0, 1.0);
}

vec3 kalSaturateArtist(vec3 color) {
    float hue = rgb2hsl(color).x;
    float weight = abs(hue - u_face_hue);
    if (u_face_hue < 0.5 && hue > u_face_hue + 0.5) {
        weight = u_face_hue + (1.0 - hue);
    } else if (u_face_hue >= 0.5 && hue < u_face_hue - 0.5) {
        weight = hue + (1.0 - u_face_hue);
    }
    float avg = (color.r + color.g + color.b) * 0.333;
    return mix(color, vec3(avg), -1.0 * 2.0 * weight);
}

float overlay(float base, float tone) {
    return tone < 0.5 ? 2.0 * base * tone : 1.0 - 2.0 * (1.0 - base) * (1.0 - tone);
}

vec3 splittoningArtist(vec3 color) {
    float lightness = (max(max(color.r, color.g), color.b) + min(min(color.r, color.g), color.b)) / 2.0;
    vec3 tone = u_highlight_rgb * lightness + (1.0 - lightness) * u_lowlight_rgb;
    vec3 toned = vec3(overlay(color.r, tone.r), overlay(color.g, tone.g), overlay(color.b, tone.b));
    vec3 hsl = rgb2hsl(toned);
    return hsl2rgb(vec3(hsl.x, hsl.y, lightness));
}

void main() {
    vec3 color = texture2D(texSampler, v_texcoord).rgb;
    vec3 face = u_exists_face > 0.0 ? kalSaturateArtist(color) : vec3(0.0);
    color = contrast(kalSaturate(color));
    color = mix(color, face, u_exists_face);
    color = color_level(color);
    color = mix(color, splittoningArtist(color), 0.6 * u_split_toning_strength);
    gl_FragColor = vec4(color, 1.0);
}
