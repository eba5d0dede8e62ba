// Cartoon: chroma softened, luma smoothed over three neighbours and posterised to six levels, darkened
// where it changes, black on edges; alpha kept.
float comicLuma(highp vec2 p) {
    return dot(texture2D(texSampler, p).rgb, vec3(0.299, 0.587, 0.114));
}

vec4 doEffect() {
    const highp float s = 0.002;
    highp vec2 uv = v_texcoord;
    vec4 c = texture2D(texSampler, uv);
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float u = dot(c.rgb, vec3(-0.147, -0.28886, 0.436)) * 0.8;
    float v = dot(c.rgb, vec3(0.615, -0.515, -0.1)) * 0.8;
    float l1 = comicLuma(vec2(uv.x - s, uv.y - s));
    float l2 = comicLuma(vec2(uv.x, uv.y - s));
    float l3 = comicLuma(vec2(uv.x - s, uv.y));
    vec2 gradient = vec2((l1 - l2) + (l3 - y), (l1 - l3) + (l2 - y)) / 2.0;
    float edge = length(gradient);
    y = (y + l1 + l2 + l3) / 4.0;
    float w = abs(l3 - y);
    y = max(floor(6.0 * y) / 6.0 - 6.0 * w, 0.0);
    float t = dot(vec3(0.299, 0.587, 0.114), vec3(0.738, 0.738, 0.738));
    y = (y + t / 4.0) * t;
    vec3 rgb = vec3(y + 1.14 * v, dot(vec3(y, u, v), vec3(1.0, -0.39, -0.58)), y + 2.0 * u);
    return vec4(rgb * step(edge, 0.08), c.a);
}
