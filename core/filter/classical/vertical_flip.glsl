// The camera upside down.
vec4 doEffect() {
    return texture2D(texSampler, vec2(v_texcoord.x, 1.0 - v_texcoord.y));
}
