#extension GL_OES_EGL_image_external : require
precision mediump float; uniform lowp samplerExternalOES texSampler; varying highp vec2 v_texcoord; %s void main() { gl_FragColor = doEffect(); }