// Blocks of u_step texture units on both axes, each the colour at its lower-left corner.
uniform highp float u_step;

vec4 doEffect() {
    return texture2D(texSampler, u_step * floor(v_texcoord / u_step));
}
