// Faded colours: each channel compressed and lifted by its own amount at step 64; opaque.
vec4 doEffect() {
    const float s = 64.0;
    vec4 c = texture2D(texSampler, v_texcoord);
    return vec4(c.r * (1.0 - 0.00351 * s) + 0.8125 * s / 256.0, c.g * (1.0 - 0.002075 * s) + 0.40625 * s / 256.0,
                c.b * (1.0 - 0.004547 * s) + 0.5625 * s / 256.0, 1.0);
}
