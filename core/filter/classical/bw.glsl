// White where the channel mean lies in [0.3, 0.8], black below and above; opaque.
vec4 doEffect() {
    vec4 c = texture2D(texSampler, v_texcoord);
    float m = (c.r + c.g + c.b) / 3.0;
    m = (m < 0.3 || m > 0.8) ? 0.0 : 1.0;
    return vec4(m, m, m, 1.0);
}
