// The second run of the GL tests sees a GL that hands freed names out again, as device drivers do; the
// first sees Mesa's own fresh names. Either way the run is what it says it is.
#include <cstdlib>

#include <gtest/gtest.h>

#include "GlTestSupport.h"

namespace {

using gltest::GlTest;

TEST_F(GlTest, FreedNamesAreHandedOutAgainOnlyInTheNamesReuseRun) {
    const bool reuseRun = std::getenv("VEX_TEST_NAMES_REUSE") != nullptr;
    GLuint texture = 0, again = 0;
    glGenTextures(1, &texture);
    glDeleteTextures(1, &texture);
    glGenTextures(1, &again);
    EXPECT_EQ(reuseRun, again == texture) << "texture " << texture << ", then " << again;
    glDeleteTextures(1, &again);

    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glDeleteShader(shader);
    const GLuint next = glCreateShader(GL_FRAGMENT_SHADER);
    EXPECT_EQ(reuseRun, next == shader) << "shader " << shader << ", then " << next;
    glDeleteShader(next);
}

}  // namespace
