#extension GL_OES_EGL_image_external : require
// The camera picture unchanged, opaque.
precision mediump float;
uniform lowp samplerExternalOES texSampler;
varying highp vec2 v_texcoord;

void main() {
    gl_FragColor.rgb = texture2D(texSampler, v_texcoord).rgb;
    gl_FragColor.a = 1.0;
}
