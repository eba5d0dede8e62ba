// 70 % camera, 30 % a fixed blue, alpha included.
vec4 doEffect() {
    vec4 c = texture2D(texSampler, v_texcoord);
    return 0.7 * c + 0.3 * vec4(0.26, 0.38, 0.68, 1.0);
}
