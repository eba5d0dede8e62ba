// Sky box (program 110): the cube map in the interpolated direction.
precision mediump float;
uniform lowp samplerCube texSampler;
varying highp vec3 v_direction;
void main() {
    gl_FragColor = textureCube(texSampler, v_direction);
}
