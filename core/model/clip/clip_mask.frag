// The face clipping mask: solid red wherever the mesh covers the mask.
precision mediump float;

void main() {
    gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
}
