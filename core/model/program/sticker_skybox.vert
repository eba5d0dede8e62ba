// Sky box (program 110): every vertex lands on the far plane (z = w); the cube is looked up in the
// direction of the model-space position.
uniform highp mat4 u_MVPMatrix;
attribute highp vec3 a_position;
varying highp vec3 v_direction;
void main() {
    gl_Position = (u_MVPMatrix * vec4(a_position, 1.0)).xyww;
    v_direction = a_position;
}
