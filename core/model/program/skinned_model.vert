// Simple skinned mesh (program 109): the morphed position, skinned by up to four of 70 joints.
#define MAX_JOINT_NUM 70
#define PRIMITIVE_USAGE_SIZE 4
#define IDX_MORPH_TARGET_POSITION 0
#define IDX_SKINNING 3
uniform highp mat4 u_MVPMatrix;
uniform highp mat4 u_JointMatrix[MAX_JOINT_NUM];
uniform int u_primitive_usage[PRIMITIVE_USAGE_SIZE];
attribute highp vec3 a_position;
attribute highp vec3 a_normal;
attribute highp vec2 a_texcoord;
attribute highp vec4 a_joint;
attribute highp vec4 a_weight;
attribute highp vec3 a_morph_position_0;
varying highp vec2 v_texcoord;

highp mat4 joint(highp float index) {
    return u_JointMatrix[int(clamp(index, 0.0, float(MAX_JOINT_NUM - 1)))];
}

void main() {
    highp vec3 position = a_position;
    if (u_primitive_usage[IDX_MORPH_TARGET_POSITION] == 1) position += a_morph_position_0;
    if (u_primitive_usage[IDX_SKINNING] == 1) {
        highp mat4 skin = a_weight.x * joint(a_joint.x) + a_weight.y * joint(a_joint.y) +
                          a_weight.z * joint(a_joint.z) + a_weight.w * joint(a_joint.w);
        gl_Position = u_MVPMatrix * skin * vec4(position, 1.0);
    } else {
        gl_Position = u_MVPMatrix * vec4(position, 1.0);
    }
    v_texcoord = a_texcoord;
}
