// Lit OBJ meshes (programs 105 to 108): the vectors of per-vertex Blinn-Phong lighting from one light,
// the clip value of the face's clip plane, and with REFLECTION_MAP the sphere-map coordinates of the
// reflection texture. With NORMAL_MAP the light and view vectors are turned into the tangent space of
// the normal map (rows T, B, N) and no normal is passed on.
precision mediump float;

uniform highp mat4 u_MVPMatrix;   // model -> clip space
uniform highp mat4 u_MMatrix;     // model -> lighting space (also turns the normals without a normal map)
uniform highp mat4 u_ClipMatrix;  // only its upper-left 3x3 is used
#ifdef REFLECTION_MAP
uniform highp mat4 u_ReflMatrix;  // model -> reflection frame
#endif
#ifdef NORMAL_MAP
uniform highp mat4 u_NormalMatrix;  // its upper-left 3x3 turns normal and tangent
#endif
uniform highp vec4 u_clip_factor;  // the clip plane (a, b, c, d)
uniform highp vec3 u_light_pos;
uniform highp vec3 u_view_pos;

attribute highp vec3 a_position;
attribute highp vec3 a_normal;
attribute highp vec2 a_texcoord;
#ifdef NORMAL_MAP
attribute highp vec3 a_tangent;
#endif

varying highp vec2 v_texcoord;
varying highp float v_clipplane;
varying highp vec3 v_light;
varying highp vec3 v_halfway;
#ifndef NORMAL_MAP
varying highp vec3 v_normal;
#endif
#ifdef REFLECTION_MAP
varying highp vec2 v_texcoord_refl;
#endif

highp mat3 upperLeft(highp mat4 m) {
    return mat3(m[0].xyz, m[1].xyz, m[2].xyz);
}

void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 1.0);
    v_texcoord = a_texcoord;
    highp vec3 world = (u_MMatrix * vec4(a_position, 1.0)).xyz;
    v_clipplane = dot(upperLeft(u_ClipMatrix) * a_position, u_clip_factor.xyz) + u_clip_factor.w;
#ifdef NORMAL_MAP
    highp mat3 turn = upperLeft(u_NormalMatrix);
    highp vec3 n = normalize(turn * a_normal);
    highp vec3 t = normalize(turn * a_tangent);
    t = normalize(t - dot(t, n) * n);
    highp vec3 b = normalize(cross(t, n));
    highp vec3 toLight = normalize(u_light_pos - world);
    highp vec3 toView = normalize(u_view_pos - world);
    v_light = vec3(dot(t, toLight), dot(b, toLight), dot(n, toLight));
    highp vec3 view = vec3(dot(t, toView), dot(b, toView), dot(n, toView));
#else
    v_normal = normalize(upperLeft(u_MMatrix) * a_normal);
    v_light = normalize(u_light_pos - world);
    highp vec3 view = normalize(u_view_pos - world);
#endif
    v_halfway = normalize(v_light + view);
#ifdef REFLECTION_MAP
    highp vec3 p = normalize((u_ReflMatrix * vec4(a_position, 1.0)).xyz);
    highp vec3 r = reflect(p, normalize(upperLeft(u_ReflMatrix) * a_normal));
    r.z += 1.0;
    v_texcoord_refl = r.xy * (0.5 / length(r)) + vec2(0.5, 0.5);
#endif
}
