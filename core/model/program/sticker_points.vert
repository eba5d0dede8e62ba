// Debug points (program 103): five-pixel points placed by u_MVPMatrix.
uniform highp mat4 u_MVPMatrix;
attribute highp vec4 a_position;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    gl_PointSize = 5.0;
}
