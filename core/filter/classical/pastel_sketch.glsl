// Pastel drawing: luma posterised to the levels 0.1, 0.3, 0.5, 0.7, 0.9, each level blended with its
// tile of pastelTexture (a 2x2 atlas: level 0 at (0.5, 0.5), 1 at (0, 0.5), 2 at (0.5, 0), 3 and 4 at
// (0, 0)) by its weight in wt_color (camera part), black on edges; alpha kept.
uniform sampler2D pastelTexture;
uniform float wt_color[5];

float pastelLuma(highp vec2 p) {
    return dot(texture2D(texSampler, p).rgb, vec3(0.299, 0.587, 0.114));
}

vec4 doEffect() {
    highp vec2 uv = v_texcoord;
    vec4 c = texture2D(texSampler, uv);
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float u = dot(c.rgb, vec3(-0.147, -0.28886, 0.436));
    float v = dot(c.rgb, vec3(0.615, -0.515, -0.1));
    float l1 = pastelLuma(vec2(uv.x - 0.001, uv.y));
    float l2 = pastelLuma(vec2(uv.x, uv.y - 0.001));
    float edge = length(vec2(l1 - y, l2 - y));
    y = min(0.1 + floor(4.99 * y) / 5.0, 1.0);
    vec3 rgb = vec3(y + 1.14 * v, dot(vec3(y, u, v), vec3(1.0, -0.39, -0.58)), y + 2.0 * u);
    float i = floor(5.0 * y);
    highp vec2 tile = vec2(uv.x / 2.0 + 0.5 * (step(i, 2.1) - i * step(i, 1.1)), uv.y / 2.0 + 0.5 * step(i, 1.1));
    vec3 pastel = texture2D(pastelTexture, tile).rgb;
    float w = 1.0;
    for (int k = 0; k < 5; ++k) {
        if (float(k) == i) w = wt_color[k];
    }
    rgb = w * rgb + (1.0 - w) * pastel;
    return vec4(rgb * step(edge, 0.05), c.a);
}
