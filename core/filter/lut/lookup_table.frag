#extension GL_OES_EGL_image_external : require
// Maps the camera colour through a 512 x 512 table of 8 x 8 tiles of 64 x 64 entries: tile s holds blue
// level s / 63, red runs across a tile and green down it. Two tiles are mixed for blue, linear filtering
// mixes red and green. The corners are darkened before the lookup.
precision mediump float;
uniform lowp samplerExternalOES texSampler;
uniform sampler2D lookupSampler;
varying highp vec2 v_texcoord;
uniform float u_level;
uniform highp float u_ratio;
uniform highp float u_vignette_min;
uniform highp float u_vignette_max;

void main() {
    vec4 c = texture2D(texSampler, v_texcoord);
    highp float w = (v_texcoord.x - 0.5) * u_ratio;
    highp float h = v_texcoord.y - 0.5;
    highp float dist = sqrt(w * w + h * h);
    vec3 colour = c.rgb * (1.0 - smoothstep(u_vignette_min, u_vignette_max, dist));

    highp float blue = min(max(colour.b, 0.01), 0.99) * 63.0;
    highp vec2 quad1;
    quad1.y = floor(blue / 8.0);
    quad1.x = floor(blue) - quad1.y * 8.0;
    highp vec2 quad2;
    quad2.y = floor(ceil(blue) / 8.0);
    quad2.x = ceil(blue) - quad2.y * 8.0;
    highp vec2 range = min(max(0.5 / 512.0 + (0.125 - 0.5 / 512.0) * colour.rg, 0.001), 0.123);
    highp vec2 texPos1 = quad1 * 0.125 + range;
    highp vec2 texPos2 = quad2 * 0.125 + range;
    vec3 looked = mix(texture2D(lookupSampler, texPos1).rgb, texture2D(lookupSampler, texPos2).rgb, fract(blue));
    gl_FragColor = vec4(mix(colour, looked, u_level), c.a);
}
