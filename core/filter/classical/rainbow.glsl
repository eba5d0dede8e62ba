// Red, yellow and blue glows from the corners (0,1), (1,1) and (1,0); alpha kept.
vec4 doEffect() {
    highp vec2 uv = v_texcoord;
    vec4 c = texture2D(texSampler, uv);
    float d1 = 1.0 - distance(uv, vec2(0.0, 1.0));
    float d2 = 1.0 - distance(uv, vec2(1.0, 1.0));
    float d3 = 1.0 - distance(uv, vec2(1.0, 0.0));
    vec3 rgb = 0.7 * c.rgb + 0.3 * vec3(0.9, 0.2, 0.2) * d1 + 0.2 * vec3(0.9, 0.9, 0.2) * d2 +
               0.2 * vec3(0.2, 0.2, 0.9) * d3;
    return vec4(rgb, c.a);
}
