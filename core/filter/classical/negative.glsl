// The negative, alpha kept.
vec4 doEffect() {
    vec4 c = texture2D(texSampler, v_texcoord);
    return vec4(1.0 - c.rgb, c.a);
}
