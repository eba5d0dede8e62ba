// Simple skinned mesh (program 109): the base colour factor times the base colour texture when one is
// bound; fragments whose alpha is at or below the cutoff are discarded.
#define SAMPLER_USAGE_SIZE 7
#define IDX_BASE_COLOR 0
precision mediump float;
uniform lowp sampler2D baseColorSampler;
uniform int u_sampler_usage[SAMPLER_USAGE_SIZE];
uniform float u_alpha_cutoff;
uniform vec4 u_basecolor_factor;
varying highp vec2 v_texcoord;

void main() {
    vec4 colour = u_basecolor_factor;
    if (u_sampler_usage[IDX_BASE_COLOR] == 1) colour *= texture2D(baseColorSampler, v_texcoord);
    if (colour.a <= u_alpha_cutoff) discard;
    gl_FragColor = colour;
}
