// The camera mirrored left to right.
vec4 doEffect() {
    return texture2D(texSampler, vec2(1.0 - v_texcoord.x, v_texcoord.y));
}
