// Grey relief from eight neighbours against the one above; u_step_x, u_step_y: one camera pixel in
// texture units. The neighbour up and to the left steps by u_step_x on both axes.
uniform highp float u_step_x;
uniform highp float u_step_y;

vec4 doEffect() {
    highp vec2 uv = v_texcoord;
    highp float sx = u_step_x;
    highp float sy = u_step_y;
    vec3 a0 = texture2D(texSampler, uv - vec2(sx, sy)).rgb;
    vec3 a1 = texture2D(texSampler, vec2(uv.x - sx, uv.y)).rgb;
    vec3 a2 = texture2D(texSampler, vec2(uv.x - sx, uv.y + sx)).rgb;
    vec3 a3 = texture2D(texSampler, vec2(uv.x, uv.y - sy)).rgb;
    vec3 a4 = texture2D(texSampler, vec2(uv.x, uv.y + sy)).rgb;
    vec3 a5 = texture2D(texSampler, uv).rgb;
    vec3 a6 = texture2D(texSampler, vec2(uv.x + sx, uv.y - sy)).rgb;
    vec3 a7 = texture2D(texSampler, vec2(uv.x + sx, uv.y)).rgb;
    vec3 a8 = texture2D(texSampler, vec2(uv.x + sx, uv.y + sy)).rgb;
    vec3 e = 1.0 - (a0 + a1 + a2 + a3 + a5 + a6 + a7 + a8 - 8.0 * a4);
    float m = max(e.r, max(e.g, e.b));
    m = mix(m, 0.3, step(m, 0.2));
    m = m * m;
    float f = 1.0 / (1.0 + 0.25 / m) + 0.1;
    return vec4(f, f, f, 1.0);
}
