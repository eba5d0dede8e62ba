// Sepia tone; each channel saturates at 1.0, alpha kept.
vec4 doEffect() {
    vec4 c = texture2D(texSampler, v_texcoord);
    return vec4(min(dot(vec3(0.393, 0.769, 0.189), c.rgb), 1.0), min(dot(vec3(0.349, 0.686, 0.168), c.rgb), 1.0),
                min(dot(vec3(0.272, 0.536, 0.131), c.rgb), 1.0), c.a);
}
