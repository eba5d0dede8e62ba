// Simple skinned mesh (program 109): the morphed position, skinned by up to four of 70 joints.
// Each joint matrix is affine and arrives as its top three rows, joint j in slots 3j to 3j + 2: 210
// vectors where whole matrices would take 280, so the stage fits the 256 that every device offers.
#define MAX_JOINT_NUM 70
#define JOINT_ROWS 3
#define PRIMITIVE_USAGE_SIZE 4
#define IDX_MORPH_TARGET_POSITION 0
#define IDX_SKINNING 3
uniform highp mat4 u_MVPMatrix;
uniform highp vec4 u_JointMatrix[MAX_JOINT_NUM * JOINT_ROWS];
uniform int u_primitive_usage[PRIMITIVE_USAGE_SIZE];
attribute highp vec3 a_position;
attribute highp vec3 a_normal;
attribute highp vec2 a_texcoord;
attribute highp vec4 a_joint;
attribute highp vec4 a_weight;
attribute highp vec3 a_morph_position_0;
varying highp vec2 v_texcoord;

// The first slot of a joint's rows; indices outside the 70 joints read the last one, never past it.
int jointSlot(highp float index) {
    return int(clamp(index, 0.0, float(MAX_JOINT_NUM - 1))) * JOINT_ROWS;
}

// Row r of the weighted sum of the four joints' matrices.
highp vec4 skinRow(ivec4 slots, int r) {
    return a_weight.x * u_JointMatrix[slots.x + r] + a_weight.y * u_JointMatrix[slots.y + r] +
           a_weight.z * u_JointMatrix[slots.z + r] + a_weight.w * u_JointMatrix[slots.w + r];
}

// The weighted sum of the four joints' matrices; its last row is (0, 0, 0, sum of the weights).
highp mat4 skinMatrix() {
    ivec4 slots = ivec4(jointSlot(a_joint.x), jointSlot(a_joint.y), jointSlot(a_joint.z), jointSlot(a_joint.w));
    highp vec4 r0 = skinRow(slots, 0);
    highp vec4 r1 = skinRow(slots, 1);
    highp vec4 r2 = skinRow(slots, 2);
    highp float w = a_weight.x + a_weight.y + a_weight.z + a_weight.w;
    return mat4(r0.x, r1.x, r2.x, 0.0, r0.y, r1.y, r2.y, 0.0, r0.z, r1.z, r2.z, 0.0, r0.w, r1.w, r2.w, w);
}

void main() {
    highp vec3 position = a_position;
    if (u_primitive_usage[IDX_MORPH_TARGET_POSITION] == 1) position += a_morph_position_0;
    if (u_primitive_usage[IDX_SKINNING] == 1) {
        gl_Position = u_MVPMatrix * skinMatrix() * vec4(position, 1.0);
    } else {
        gl_Position = u_MVPMatrix * vec4(position, 1.0);
    }
    v_texcoord = a_texcoord;
}
