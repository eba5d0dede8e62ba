#extension GL_OES_EGL_image_external : require
// Mixes the blurred picture into the camera picture inside the ellipse of face slot 0 where the colour
// lies inside the slot's skin-tone range; a ring from 0.7 to 1.0 of the ellipse fades back to the camera.
#define NUM_FACES 3
precision mediump float;
uniform lowp samplerExternalOES texSampler;
uniform sampler2D blurSampler;
varying highp vec2 v_texcoord;
uniform int faceCount;
uniform highp vec4 facecoord[NUM_FACES];
uniform vec3 skinToneMin[NUM_FACES];
uniform vec3 skinToneMax[NUM_FACES];

void main() {
    highp vec2 p = vec2(v_texcoord.x, 1.0 - v_texcoord.y);
    vec3 colour = texture2D(texSampler, p).rgb;
    vec3 blur = texture2D(blurSampler, p).rgb;
    highp float dist = length((p - facecoord[0].xy) * facecoord[0].zw);
    bool skin = all(greaterThan(colour, skinToneMin[0])) && all(lessThan(colour, skinToneMax[0]));
    float outer = (dist < 1.0 && skin) ? 1.0 : 0.0;
    float inner = (dist < 0.7 && skin) ? 1.0 : 0.0;
    vec3 mid = mix(0.5 * (colour + blur), blur, 0.9 * inner);
    mid = mix(colour, 0.5 * blur + 0.5 * mid, 0.3 * outer);
    mid = 0.7 * blur + 0.3 * mid;
    vec3 smoothed = mix(colour, mid, 0.6 * outer);
    vec3 correct = (colour * clamp(dist - 0.7, 0.0, 1.0) + smoothed * clamp(1.0 - dist, 0.0, 1.0)) / 0.3;
    vec3 result = dist < 0.7 ? smoothed : (dist > 1.0 ? colour : correct);
    gl_FragColor = vec4(result, 1.0);
}
