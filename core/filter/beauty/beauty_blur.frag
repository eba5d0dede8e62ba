#extension GL_OES_EGL_image_external : require
// One direction of a separable Gaussian blur: ten weights and the tap distances in texture coordinates.
// BLUR_SAMPLER is the type of texSampler: the camera's external texture or a 2D pass image.
#ifndef BLUR_SAMPLER
#define BLUR_SAMPLER samplerExternalOES
#endif
precision mediump float;
uniform lowp BLUR_SAMPLER texSampler;
varying highp vec2 v_texcoord;
uniform highp vec2 offset[10];
uniform highp float weight[10];
uniform highp float weightSum;

void main() {
    vec3 colour = texture2D(texSampler, v_texcoord).rgb * weight[0];
    for (int i = 1; i < 10; i++) {
        colour += (texture2D(texSampler, v_texcoord + offset[i]).rgb +
                   texture2D(texSampler, v_texcoord - offset[i]).rgb) * weight[i];
    }
    gl_FragColor = vec4(colour, 1.0);
}
