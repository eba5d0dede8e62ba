// Each channel through its curve in colorTable (256 x 1, entry i for level i), darkened towards the
// corners; opaque.
uniform sampler2D colorTable;

vec4 doEffect() {
    highp vec2 uv = v_texcoord;
    highp vec4 c = texture2D(texSampler, uv);
    float d = distance(uv, vec2(0.5, 0.5));
    float f = 1.0 - 1.75 * d * d;
    float r = texture2D(colorTable, vec2(c.r, 1.0)).r;
    float g = texture2D(colorTable, vec2(c.g, 1.0)).g;
    float b = texture2D(colorTable, vec2(c.b, 1.0)).b;
    return vec4(vec3(r, g, b) * f, 1.0);
}
