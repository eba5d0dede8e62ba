// Darkens from 0.3 to 0.7 texture units off the centre; alpha kept.
vec4 doEffect() {
    highp vec2 uv = v_texcoord;
    vec4 c = texture2D(texSampler, uv);
    return vec4(c.rgb * (1.0 - smoothstep(0.3, 0.7, distance(uv, vec2(0.5, 0.5)))), c.a);
}
