// Luma on every channel, alpha kept.
vec4 doEffect() {
    vec4 c = texture2D(texSampler, v_texcoord);
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    return vec4(y, y, y, c.a);
}
