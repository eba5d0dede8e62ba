#extension GL_OES_EGL_image_external : require
#ifdef AMD_EGL_image_external_layout_specifier
#extension AMD_EGL_image_external_layout_specifier : enable
#else
#define NV21
#endif
precision mediump float;
// One camera in its pane; mirror_mode 1.0 mirrors it horizontally.
uniform lowp NV21 samplerExternalOES texSampler;
uniform float mirror_mode;
varying highp vec2 texCoord;
void main() {
    highp vec2 p = texCoord;
    p.x = mirror_mode + (1.0 - 2.0 * mirror_mode) * p.x;
    gl_FragColor = texture2D(texSampler, p);
}
