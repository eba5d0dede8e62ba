// Dark grey: luma smoothed over three neighbours, posterised to five levels, compressed, vignetted,
// black on edges; alpha kept.
float gothicLuma(highp vec2 p) {
    return dot(texture2D(texSampler, p).rgb, vec3(0.299, 0.587, 0.114));
}

vec4 doEffect() {
    const highp float s = 0.002;
    highp vec2 uv = v_texcoord;
    vec4 c = texture2D(texSampler, uv);
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float l1 = gothicLuma(vec2(uv.x - s, uv.y - s));
    float l2 = gothicLuma(vec2(uv.x, uv.y - s));
    float l3 = gothicLuma(vec2(uv.x - s, uv.y));
    vec2 gradient = vec2((l1 - l2) + (l3 - y), (l1 - l3) + (l2 - y)) / 2.0;
    float edge = length(gradient);
    y = (y + l1 + l2 + l3) / 4.0;
    y = step(edge, 0.07) * min(floor(5.0 * y) / 5.0, 1.0);
    y = (y - 0.5) * 0.7 + 0.4;
    y = y * (1.0 - smoothstep(0.2, 0.9, distance(uv, vec2(0.5, 0.5))));
    return vec4(y, y, y, c.a);
}
