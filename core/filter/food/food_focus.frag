#extension GL_OES_EGL_image_external : require
// Keeps an ellipse around the dish sharp and mixes the blurred picture in outside it; the enhanced look
// lifts the contrast and washes the background towards white.
precision mediump float;
uniform lowp samplerExternalOES texSampler;
uniform sampler2D blurSampler;
varying highp vec2 v_texcoord;
uniform float u_enhanced_level;
uniform float u_fade_level;
uniform highp vec2 u_blur_center;
uniform highp float u_focus_min;
uniform highp float u_focus_max;
uniform highp float u_circle_width;
uniform highp float u_circle_height;

void main() {
    vec3 colour = texture2D(texSampler, v_texcoord).rgb;
    highp float dx = v_texcoord.x - u_blur_center.x;
    highp float dy = v_texcoord.y - u_blur_center.y;
    highp float radius = dx * dx / u_circle_width + dy * dy / u_circle_height;
    float blurIntensity = smoothstep(u_focus_min, u_focus_max, radius);
    vec3 blur = texture2D(blurSampler, v_texcoord).rgb;
    if (u_fade_level > 0.0) {
        colour = (colour - 0.5) * u_enhanced_level + 0.5;
        blur = mix(blur, vec3(1.0), u_fade_level) * u_enhanced_level;
        colour = mix(colour, blur, blurIntensity);
    } else {
        colour = mix(colour, blur, blurIntensity);
        colour = (colour - 0.5) * 1.05 + 0.5;
    }
    gl_FragColor = vec4(colour, 1.0);
}
