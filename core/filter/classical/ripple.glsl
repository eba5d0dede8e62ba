// Circular ripples from the centre over a slightly enlarged picture; u_time: the phase in radians.
uniform highp float u_time;

vec4 doEffect() {
    highp vec2 t = 0.025 + 0.95 * v_texcoord;
    highp float d = 10.0 * distance(t, vec2(0.5, 0.5));
    highp float o = 0.005 * d * sin(d - u_time);
    return texture2D(texSampler, t + vec2(o, o));
}
