// The channel mean through the palette blue (0), yellow (0.5), red (1); opaque.
vec4 doEffect() {
    const vec3 cold = vec3(0.0, 0.0, 1.0);
    const vec3 warm = vec3(1.0, 1.0, 0.0);
    const vec3 hot = vec3(1.0, 0.0, 0.0);
    vec4 c = texture2D(texSampler, v_texcoord);
    float m = (c.r + c.g + c.b) / 3.0;
    float i = m < 0.5 ? 0.0 : 1.0;
    vec3 from = m < 0.5 ? cold : warm;
    vec3 to = m < 0.5 ? warm : hot;
    return vec4(mix(from, to, (m - 0.5 * i) / 0.5), 1.0);
}
