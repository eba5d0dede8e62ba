// With two cameras the manager's template calls doEffect2(), which no single-shader effect defines:
// every one of them fails to load and the manager shows the camera through its default shader.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <vexhost/TestHooks.h>

#include "EffectTestSupport.h"
#include "filter/VexFilter.h"

namespace {

using effecttest::Picture;
using effecttest::Rgba;

constexpr int kSingleShaderIds[] = {400, 401, 402, 403, 404, 405, 406, 408, 410, 411, 412,
                                    414, 415, 416, 417, 422, 440, 441, 442, 443, 444, 445};

class TwoCameras : public effecttest::EffectDraw {};

TEST_F(TwoCameras, EverySingleShaderEffectFallsBackToTheDefaultShader) {
    const Picture camera{2, 2, {{200, 10, 10, 128}, {10, 200, 10, 255}, {10, 10, 200, 255}, {90, 90, 90, 255}}};
    for (int id : kSingleShaderIds) {
        SCOPED_TRACE(id);
        vexhost::LogCapture log;
        VexFilter* filter = load(id, camera, EglProgramManager::CAMERA_MODE_DUAL);
        ASSERT_NE(nullptr, filter);
        EXPECT_EQ(1, log.count("SingleEffect: could not load this shader"));
        EXPECT_EQ(1, log.count("GL Error: failed to load effect shader. Loading default."));
        const Picture out = draw();
        // The preview draw of two cameras uses the flipped table; the default shader makes alpha 1.
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                Rgba expected = camera.at(x, 1 - y);
                expected.a = 255;
                EXPECT_EQ(expected, out.at(x, y)) << x << "," << y;
            }
        }
        unload();
    }
}

}  // namespace
