// Stone relief: chroma strengthened and clamped, the stone grain of sandstoneTexture added where the
// picture is dark; alpha kept.
uniform sampler2D sandstoneTexture;

vec4 doEffect() {
    highp vec2 uv = v_texcoord;
    vec4 c = texture2D(texSampler, uv);
    vec3 s = texture2D(sandstoneTexture, uv).rgb;
    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float u = clamp(1.5 * dot(c.rgb, vec3(-0.147, -0.28886, 0.436)), -0.5, 0.5);
    float v = clamp(1.5 * dot(c.rgb, vec3(0.615, -0.515, -0.1)), -0.5, 0.5);
    vec3 rgb = vec3(y + 1.14 * v, dot(vec3(y, u, v), vec3(1.0, -0.39, -0.58)), y + 2.0 * u);
    rgb = min(0.3 * (1.0 - y) * s + 0.8 * rgb, 1.0);
    return vec4(rgb, c.a);
}
