// The makeup filter's contour warp: the working image (camera through the colour table, makeup on top)
// reshaped by the faces' warp points, scaled by u_contourLevel. A point of intensity 0 is skipped;
// a point with a direction warps only the side of its centre that the direction points away from.
precision lowp float;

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

uniform lowp sampler2D texSampler;
uniform highp float u_contourLevel;
uniform int u_face_num;
uniform int u_transform_size;
uniform highp float u_preview_ratio;
uniform highp float u_face_data[156];
varying highp vec2 v_texcoord;

void main() {
    highp vec2 uv = v_texcoord;
    for (int i = 0; i < MAX_FACE_NUM; i++) {
        if (i >= u_face_num) break;
        if (u_contourLevel == 0.0) continue;
        highp float s = u_face_data[FACE(i) + IDX_ELLIPSE_SIN];
        highp float c = u_face_data[FACE(i) + IDX_ELLIPSE_COS];
        highp float ns = u_face_data[FACE(i) + IDX_ELLIPSE_NE_SIN];
        highp float nc = u_face_data[FACE(i) + IDX_ELLIPSE_NE_COS];
        for (int j = 0; j < MAX_POINT_NUM; j++) {
            if (j >= u_transform_size) break;
            highp vec2 centre = vec2(u_face_data[POINT(i, j) + IDX_POINT_X], u_face_data[POINT(i, j) + IDX_POINT_Y]);
            highp float ex = (uv.x - centre.x) * c - (uv.y - centre.y) * u_preview_ratio * s;
            highp float ey = (uv.x - centre.x) * s + (uv.y - centre.y) * u_preview_ratio * c;
            highp float dist = ex * ex * u_face_data[POINT(i, j) + IDX_ELLIPSE_RADIUS_X] +
                               ey * ey * u_face_data[POINT(i, j) + IDX_ELLIPSE_RADIUS_Y];
            highp float intensity = u_face_data[POINT(i, j) + IDX_INTENSITY];
            if (dist >= 1.0 || intensity == 0.0) continue;
            highp float k = intensity * u_contourLevel;
            highp float f = 1.0 - (1.0 - dist) * k;
            highp float g = pow(f * f, u_face_data[POINT(i, j) + IDX_TYPE]);
            highp float dx = u_face_data[POINT(i, j) + IDX_X_DIRECTION];
            highp float dy = u_face_data[POINT(i, j) + IDX_Y_DIRECTION];
            highp vec2 d = uv - centre;
            if (dx == 0.0 && dy == 0.0) {
                d = d * g;
            } else {
                highp vec2 dir = vec2(dx * s + dy * c, dx * c - dy * s);
                if (dot(d, dir) < 0.0) {
                    highp vec2 r = vec2(d.x * c - d.y * s, d.x * s + d.y * c);
                    if (dx != 0.0) r.y = r.y * g;
                    if (dy != 0.0) r.x = r.x * g;
                    d = vec2(r.x * nc - r.y * ns, r.x * ns + r.y * nc);
                }
            }
            uv = d + centre;
        }
    }
    gl_FragColor = vec4(texture2D(texSampler, uv).rgb, 1.0);
}
