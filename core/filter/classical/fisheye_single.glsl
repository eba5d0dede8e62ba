// A fish-eye lens in a centred circle, black outside; aspectRatio: camera height / width. alpha kept.
uniform highp float aspectRatio;

vec4 doEffect() {
    const highp vec2 centre = vec2(0.5, 0.5);
    highp vec2 uv = v_texcoord;
    highp float margin = (1.0 - aspectRatio) / 2.0;
    highp vec2 m = vec2((uv.x - margin) / aspectRatio, uv.y);
    highp float d = distance(m, centre) + 0.0001;
    // Beyond d = 1 (only outside the circle, which is masked) the root would be undefined.
    highp float d1 = d + 4.5 * (1.0 - sqrt(max(1.0 - d * d, 0.0)));
    highp vec2 lens = d1 * (m - centre) / d * 0.45 + centre;
    lens.x = lens.x * aspectRatio + margin;
    vec4 c = texture2D(texSampler, lens);
    highp vec2 q = vec2(0.5 * (uv.x - 0.5) / aspectRatio, 0.5 * (uv.y - 0.5));
    return vec4(c.rgb * step(length(q), 0.25), c.a);
}
