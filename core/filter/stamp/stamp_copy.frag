#extension GL_OES_EGL_image_external : require
// The camera picture unchanged, under an overlay.
precision mediump float;
varying highp vec2 v_texcoord;
uniform samplerExternalOES texSampler;
void main() {
    gl_FragColor = texture2D(texSampler, v_texcoord);
}
