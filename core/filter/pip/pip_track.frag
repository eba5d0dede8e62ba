#extension GL_OES_EGL_image_external : require
#ifdef AMD_EGL_image_external_layout_specifier
#extension AMD_EGL_image_external_layout_specifier : enable
#else
#define NV21
#endif
precision mediump float;
// One camera unstretched into its pane, opaque.
uniform lowp NV21 samplerExternalOES texSampler;
varying highp vec2 v_texcoord;
void main() {
    gl_FragColor = vec4(texture2D(texSampler, v_texcoord).rgb, 1.0);
}
