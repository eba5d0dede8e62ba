#version 300 es
// Avatar physically based shading (program 111), vertex stage: one blended morph target, skinning by
// up to 70 joints, the tangent frame and the light, view and halfway directions in lighting space, the
// normal in the frame of the image-based-lighting cube maps, and the face clip value.
// Each joint matrix is affine and arrives as its top three rows, joint j in slots 3j to 3j + 2: 210
// vectors where whole matrices would take 280, so the stage fits the 256 that every device offers.
precision highp float;
precision highp int;

#define MAX_LIGHT_NUM 3
#define MAX_JOINT_NUM 70
#define JOINT_ROWS 3
#define PRIMITIVE_USAGE_SIZE 4
#define IDX_MORPH_TARGET_POSITION 0
#define IDX_MORPH_TARGET_NORMAL 1
#define IDX_NORMAL_MAP 2
#define IDX_SKINNING 3

uniform mat4 u_MVPMatrix;
uniform mat4 u_ClipMatrix;
uniform mat4 u_ReflMatrix;
uniform mat4 u_NormalMatrix;
uniform vec4 u_JointMatrix[MAX_JOINT_NUM * JOINT_ROWS];
uniform int u_primitive_usage[PRIMITIVE_USAGE_SIZE];
uniform vec2 u_texcoord_offset;
uniform vec3 u_light_pos[MAX_LIGHT_NUM];
uniform vec3 u_view_pos;

in vec3 a_position;
in vec3 a_normal;
in vec4 a_tangent;
in vec2 a_texcoord;
in vec4 a_joint;
in vec4 a_weight;
in vec3 a_morph_position_0;
in vec3 a_morph_normal_0;

out vec2 v_texcoord;
out float v_clipplane;
out mat3 v_tbn;
out vec3 v_light[MAX_LIGHT_NUM];
out vec3 v_halfway[MAX_LIGHT_NUM];
out vec3 v_view;
out vec3 v_normal_refl;

// The first slot of a joint's rows; indices outside the 70 joints read the last one, never past it.
int jointSlot(float index) {
    return clamp(int(index), 0, MAX_JOINT_NUM - 1) * JOINT_ROWS;
}

// Row r of the weighted sum of the four joints' matrices.
vec4 skinRow(ivec4 slots, int r) {
    return a_weight.x * u_JointMatrix[slots.x + r] + a_weight.y * u_JointMatrix[slots.y + r] +
           a_weight.z * u_JointMatrix[slots.z + r] + a_weight.w * u_JointMatrix[slots.w + r];
}

// The weighted sum of the four joints' matrices; its last row is (0, 0, 0, sum of the weights).
mat4 skinMatrix() {
    ivec4 slots = ivec4(jointSlot(a_joint.x), jointSlot(a_joint.y), jointSlot(a_joint.z), jointSlot(a_joint.w));
    vec4 lastRow = vec4(0.0, 0.0, 0.0, dot(a_weight, vec4(1.0)));
    return transpose(mat4(skinRow(slots, 0), skinRow(slots, 1), skinRow(slots, 2), lastRow));
}

void main() {
    vec3 position = a_position;
    vec3 normal = a_normal;
    if (u_primitive_usage[IDX_MORPH_TARGET_POSITION] == 1) position += a_morph_position_0;
    if (u_primitive_usage[IDX_MORPH_TARGET_NORMAL] == 1) normal = normalize(normal + a_morph_normal_0);

    vec4 world;
    if (u_primitive_usage[IDX_SKINNING] == 1) {
        mat4 skin = skinMatrix();
        gl_Position = u_MVPMatrix * skin * vec4(position, 1.0);
        world = u_NormalMatrix * skin * vec4(position, 1.0);
        normal = mat3(skin) * normal;
    } else {
        gl_Position = u_MVPMatrix * vec4(position, 1.0);
        world = u_NormalMatrix * vec4(position, 1.0);
    }

    v_texcoord = a_texcoord + u_texcoord_offset;
    // A fixed plane through the morphed, unskinned position: clipped where the turned y is below 0.
    v_clipplane = (mat3(u_ClipMatrix) * position).y + 1.0;

    vec3 n = normalize((u_NormalMatrix * vec4(normal, 0.0)).xyz);
    vec3 t = vec3(0.0);
    vec3 b = vec3(0.0);
    if (u_primitive_usage[IDX_NORMAL_MAP] == 1) {
        t = normalize((u_NormalMatrix * vec4(a_tangent.xyz, 0.0)).xyz);
        b = cross(n, t) * a_tangent.w;
    }
    v_tbn = mat3(t, b, n);

    v_view = normalize(u_view_pos - world.xyz);
    for (int i = 0; i < MAX_LIGHT_NUM; ++i) {
        // A light without a direction (an unused slot) gets none, not a division by zero.
        v_light[i] = dot(u_light_pos[i], u_light_pos[i]) > 0.0 ? normalize(u_light_pos[i]) : vec3(0.0);
        v_halfway[i] = normalize(v_light[i] + v_view);
    }
    v_normal_refl = normalize(((u_ReflMatrix * u_NormalMatrix) * vec4(normal, 0.0)).xyz);
}
