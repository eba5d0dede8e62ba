// The face clipping mask: the mean face mesh placed by its face's model-view-projection.
attribute highp vec3 a_position;
uniform highp mat4 u_MVPMatrix;

void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 1.0);
    gl_PointSize = 6.0;
}
