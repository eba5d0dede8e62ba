precision mediump float;
uniform lowp sampler2D texSampler;
uniform highp vec2 u_offset[5];
uniform float u_weight[5];
varying highp vec2 v_texcoord;
void main() {
    vec3 sum = u_weight[0] * texture2D(texSampler, v_texcoord).rgb;
    for (int i = 1; i < 5; i++) {
        sum += u_weight[i] * (texture2D(texSampler, v_texcoord + u_offset[i]).rgb +
                              texture2D(texSampler, v_texcoord - u_offset[i]).rgb);
    }
    gl_FragColor = vec4(sum, 1.0);
}
