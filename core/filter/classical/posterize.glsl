// Four levels per channel: floor(4 c) / 3, so 1.0 becomes 4/3 and saturates; opaque.
vec4 doEffect() {
    vec4 c = texture2D(texSampler, v_texcoord);
    return vec4(floor(4.0 * c.rgb) / 3.0, 1.0);
}
