// A model drawn by the sub-mesh protocol with a program of the caller's own lands where its matrix puts
// it: each sub-mesh covers exactly its own triangle of the window, computed from the geometry, and a
// sub-mesh that follows another draws its own vertices, not the first one's.
#include <algorithm>
#include <cmath>

#include "ObjTestSupport.h"

namespace {

using gltest::Picture;
using gltest::Rgba;
using objtest::ModelPackage;
using objtest::ObjText;

constexpr const char* kSolidVertex =
    "attribute highp vec3 a_position;\n"
    "uniform highp mat4 u_MVPMatrix;\n"
    "void main() { gl_Position = u_MVPMatrix * vec4(a_position, 1.0); }\n";
constexpr const char* kSolidFragment =
    "precision mediump float;\n"
    "uniform vec4 u_colour;\n"
    "void main() { gl_FragColor = u_colour; }\n";

struct Point {
    float x, y;
};

// Distance in pixels of p inside the triangle (negative outside): the smallest signed distance to an edge.
float insideBy(Point p, const Point t[3]) {
    float area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    const float sign = area > 0 ? 1.0f : -1.0f;
    float smallest = 1e9f;
    for (int i = 0; i < 3; ++i) {
        const Point a = t[i];
        const Point b = t[(i + 1) % 3];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        smallest = std::min(smallest, sign * cross / length);
    }
    return smallest;
}

class SubMeshOutline : public objtest::ObjGlTest {
  protected:
    ModelPackage mPackage;
};

TEST_F(SubMeshOutline, EachSubMeshCoversItsTriangleOfTheWindow) {
    // Two shapes over the unit square: A the lower-left half, B the upper-right half, B's corners listed
    // counter-clockwise.
    const std::string obj =
        ObjText().mtllib().v(0, 0, 0).v(1, 0, 0).v(0, 1, 0).v(1, 1, 0).line("o A").f("1 2 3").line("o B").f("2 4 3");
    mPackage.writeModel("cat/square", obj, "# none\n");
    android::sp<ObjModel> model = objtest::loadModel(mPackage, "cat/square", &mRelease);
    android::sp<EglProgram> program =
        objtest::buildProgram(kSolidVertex, kSolidFragment, {"a_position"}, {"u_MVPMatrix", "u_colour"});
    ASSERT_NE(nullptr, program.get());

    // Model to clip space: x' = 1.5 x - 0.75, y' = y - 0.5 (column-major).
    const float mvp[16] = {1.5f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 1, 0, -0.75f, -0.5f, 0, 1};
    const Rgba colours[2] = {gltest::kGreen, gltest::kBlue};
    android::sp<EglImage> target = makeTarget(kSize, kSize);
    target->bindFrameBuffer();
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const int n = model->beginDraw();
    ASSERT_EQ(2, n);
    unsigned int unit = 2;
    for (int i = 0; i < n; ++i) {
        const AssetProgram::ProgramType type = model->getSubProgramType(static_cast<unsigned>(i));
        const int next = model->beginSubDraw(static_cast<unsigned>(i), program, type, unit);
        ASSERT_EQ(static_cast<int>(unit) + 1, next) << "no maps: only the unit after the caller's";
        program->setUniformMatrixfv("u_MVPMatrix", 4, 1, mvp);
        const float c[4] = {colours[i].r / 255.0f, colours[i].g / 255.0f, colours[i].b / 255.0f, 1.0f};
        program->setUniformfv("u_colour", 4, 1, c);
        model->endSubDraw(static_cast<unsigned>(i), program, type);
        unit = static_cast<unsigned int>(next);
    }
    model->endDraw();
    const Picture picture = readBack(target);
    target->unbindFrameBuffer();
    gltest::saveForViewing(picture, "model_obj_sub_mesh_outline.png");

    // Window corners (pixels, y up) of each triangle: x_w = (x' + 1) 32, y_w = (y' + 1) 32.
    auto window = [&](float x, float y) {
        return Point{(1.5f * x - 0.75f + 1.0f) * kSize / 2, (y - 0.5f + 1.0f) * kSize / 2};
    };
    const Point triangles[2][3] = {{window(0, 0), window(1, 0), window(0, 1)},
                                   {window(1, 0), window(1, 1), window(0, 1)}};
    int checked[3] = {0, 0, 0};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Point centre{x + 0.5f, y + 0.5f};
            const float inA = insideBy(centre, triangles[0]);
            const float inB = insideBy(centre, triangles[1]);
            const Rgba got = picture.at(x, y);
            if (inA > 1.0f) {
                EXPECT_EQ(colours[0], got) << x << "," << y;
                ++checked[0];
            } else if (inB > 1.0f) {
                EXPECT_EQ(colours[1], got) << x << "," << y;
                ++checked[1];
            } else if (inA < -1.0f && inB < -1.0f) {
                EXPECT_EQ((Rgba{0, 0, 0, 0}), got) << x << "," << y;
                ++checked[2];
            }
        }
    }
    EXPECT_GT(checked[0], 500);
    EXPECT_GT(checked[1], 500);
    EXPECT_GT(checked[2], 1500);
    target->release();
    program->release();
    model->release();
}

}  // namespace
