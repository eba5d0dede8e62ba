#extension GL_OES_EGL_image_external : require
// The camera frame through the face warp and the package's colour table (program 101). Built with
// STICKER_LAYER defined it is program 102: the sticker layer laid over that camera frame and mixed with
// the bare camera frame by u_opacity (1 the camera alone); at opacity 0 the layer is smoothed by FXAA.
precision mediump float;

// Layout of u_face_data: per face the roll's sine and cosine (and those of the negated roll, read only
// by the makeup warp), then up to six warp points of eight floats.
#define MAX_FACE_NUM 3
#define MAX_POINT_NUM 6
#define ANGLE_DATA_SIZE 4
#define POINT_DATA_SIZE 8
#define FACE_TRANSFORM_SIZE 52
#define IDX_ELLIPSE_SIN 0
#define IDX_ELLIPSE_COS 1
#define IDX_ELLIPSE_NE_SIN 2
#define IDX_ELLIPSE_NE_COS 3
#define IDX_POINT_X 0
#define IDX_POINT_Y 1
#define IDX_ELLIPSE_RADIUS_X 2
#define IDX_ELLIPSE_RADIUS_Y 3
#define IDX_INTENSITY 4
#define IDX_TYPE 5
#define IDX_X_DIRECTION 6
#define IDX_Y_DIRECTION 7
#define FACE(i) ((i) * FACE_TRANSFORM_SIZE)
#define POINT(i, j) ((i) * FACE_TRANSFORM_SIZE + ANGLE_DATA_SIZE + (j) * POINT_DATA_SIZE)

uniform lowp samplerExternalOES texSampler;
uniform lowp sampler2D colorSampler;
uniform float u_level;
uniform float u_saturate;
uniform float u_fade;
uniform int u_face_num;
uniform int u_transform_size;
uniform highp float u_preview_ratio;
uniform highp float u_face_data[156];
varying highp vec2 v_texcoord;

// Every warp point pulls (positive intensity) or pushes the texture coordinates inside its ellipse;
// a point of intensity 0 ends its face's list.
highp vec2 warpedCoordinate(highp vec2 uv) {
    for (int i = 0; i < MAX_FACE_NUM; i++) {
        if (i >= u_face_num) break;
        highp float s = u_face_data[FACE(i) + IDX_ELLIPSE_SIN];
        highp float c = u_face_data[FACE(i) + IDX_ELLIPSE_COS];
        for (int j = 0; j < MAX_POINT_NUM; j++) {
            if (j >= u_transform_size) break;
            float k = u_face_data[POINT(i, j) + IDX_INTENSITY];
            if (k == 0.0) break;
            highp vec2 centre = vec2(u_face_data[POINT(i, j) + IDX_POINT_X], u_face_data[POINT(i, j) + IDX_POINT_Y]);
            float rx = u_face_data[POINT(i, j) + IDX_ELLIPSE_RADIUS_X];
            float ry = u_face_data[POINT(i, j) + IDX_ELLIPSE_RADIUS_Y];
            float t = u_face_data[POINT(i, j) + IDX_TYPE];
            highp vec2 d = uv - centre;
            highp float ex = d.x * c - d.y * u_preview_ratio * s;
            highp float ey = d.x * s + d.y * u_preview_ratio * c;
            highp float dist = ex * ex * rx + ey * ey * ry;
            if (dist < 1.0) {
                float f = 1.0 - (1.0 - dist) * k;
                d = d * pow(f * f, t);
            }
            uv = d + centre;
        }
    }
    return uv;
}

// The warped camera colour, through the 256x1 colour table when u_level is 1.
lowp vec3 gradedCamera(highp vec2 uv) {
    lowp vec3 colour = texture2D(texSampler, warpedCoordinate(uv)).rgb;
    if (u_level == 1.0) {
        lowp vec3 graded = vec3(texture2D(colorSampler, vec2(colour.r, 1.0)).r,
                                texture2D(colorSampler, vec2(colour.g, 1.0)).g,
                                texture2D(colorSampler, vec2(colour.b, 1.0)).b);
        lowp float y = dot(graded, vec3(0.299, 0.587, 0.114));
        colour = mix(graded, vec3(y), u_saturate);
        colour = mix(colour, vec3(1.0), u_fade);
    }
    return colour;
}

#ifdef STICKER_LAYER
#define FXAA_REDUCE_MIN (1.0 / 128.0)
#define FXAA_REDUCE_MUL (1.0 / 8.0)
#define FXAA_SPAN_MAX 8.0

uniform lowp sampler2D stickerSampler;
uniform highp vec2 u_texelDelta;
uniform float u_opacity;
varying highp vec2 v_sticker_texcoord;

// The sticker layer holds colours already weighted by their cover, and the cover in alpha.
lowp vec4 sticker(highp vec2 uv) {
    return texture2D(stickerSampler, uv);
}

// Fast approximate anti-aliasing of the sticker layer; u_texelDelta is one texel.
lowp vec4 smoothedSticker() {
    const vec3 weights = vec3(0.299, 0.587, 0.114);
    highp vec2 u = v_sticker_texcoord;
    highp vec2 delta = u_texelDelta;
    float lumaLT = dot(sticker(u + vec2(-1.0, -1.0) * delta).rgb, weights);
    float lumaRT = dot(sticker(u + vec2(1.0, -1.0) * delta).rgb, weights);
    float lumaLB = dot(sticker(u + vec2(-1.0, 1.0) * delta).rgb, weights);
    float lumaRB = dot(sticker(u + vec2(1.0, 1.0) * delta).rgb, weights);
    float lumaM = dot(sticker(u).rgb, weights);
    float lumaMin = min(lumaM, min(min(lumaLT, lumaRT), min(lumaLB, lumaRB)));
    float lumaMax = max(lumaM, max(max(lumaLT, lumaRT), max(lumaLB, lumaRB)));
    highp vec2 dir = vec2(-((lumaLT + lumaRT) - (lumaLB + lumaRB)), (lumaLT + lumaLB) - (lumaRT + lumaRB));
    float reduce = max((lumaLT + lumaRT + lumaLB + lumaRB) * 0.25 * FXAA_REDUCE_MUL, FXAA_REDUCE_MIN);
    highp float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-FXAA_SPAN_MAX), vec2(FXAA_SPAN_MAX)) * delta;
    lowp vec4 a = 0.5 * (sticker(u + dir * (1.0 / 3.0 - 0.5)) + sticker(u + dir * (2.0 / 3.0 - 0.5)));
    lowp vec4 b = a * 0.5 + 0.25 * (sticker(u - 0.5 * dir) + sticker(u + 0.5 * dir));
    float lumaB = dot(b.rgb, weights);
    if (lumaB < lumaMin || lumaB > lumaMax) return a;
    return b;
}

void main() {
    lowp vec3 camera = gradedCamera(v_texcoord);
    lowp vec4 layer = u_opacity != 0.0 ? sticker(v_sticker_texcoord) : smoothedSticker();
    lowp vec3 covered = layer.rgb + camera * (1.0 - layer.a);
    gl_FragColor = vec4(mix(covered, camera, u_opacity), 1.0);
}
#else
void main() {
    gl_FragColor = vec4(gradedCamera(v_texcoord), 1.0);
}
#endif
