#extension GL_OES_EGL_image_external : require
// Radial correction of a wide-angle picture: each coordinate moves toward or away from the centre by
// atan(r) / r (u_distortion_type 0) or tan(r) / r (otherwise), r its distance from the centre (in
// picture heights) times u_distortion. At the centre both ratios take their limit 1.
precision mediump float;
uniform lowp samplerExternalOES texSampler;
// @declarations
uniform highp float u_distortion;
uniform highp float u_ratio;
uniform float u_distortion_type;
varying highp vec2 v_texcoord;
const highp vec2 kCentre = vec2(0.5, 0.5);

void main() {
    highp vec2 t = v_texcoord;
    if (u_distortion != 0.0) {
        highp float w = (t.x - 0.5) * u_ratio;
        highp float h = t.y - 0.5;
        highp float dist = sqrt(w * w + h * h);
        highp float radius = dist * u_distortion;
        highp float theta = 1.0;
        if (radius > 1.0e-6) theta = u_distortion_type == 0.0 ? atan(radius) / radius : tan(radius) / radius;
        t = kCentre + (2.0 - theta) * (t - kCentre);
    }
    vec4 new_color = texture2D(texSampler, t);
    // @body
    gl_FragColor = vec4(new_color.rgb, 1.0);
}
