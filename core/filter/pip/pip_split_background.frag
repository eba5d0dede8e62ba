precision mediump float;
// The band between the panes and everything around them: opaque black.
varying highp vec2 v_texcoord;
void main() {
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
