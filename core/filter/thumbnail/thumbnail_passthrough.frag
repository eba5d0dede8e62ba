// No effect: the camera colour, opaque.
#extension GL_OES_EGL_image_external : require
precision mediump float;
varying highp vec2 v_texcoord;
uniform lowp samplerExternalOES texSampler;

void main() {
    gl_FragColor = vec4(texture2D(texSampler, v_texcoord).rgb, 1.0);
}
