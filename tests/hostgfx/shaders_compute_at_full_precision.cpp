// The host's GPU computes mediump and lowp floats at full precision: a mediump shader gives the 32-bit
// result, identifiers that merely contain the qualifiers keep their names, and sources in several
// strings with and without lengths arrive whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GlTestContext.h"

namespace {

const char* const kVertex =
    "attribute vec2 pos;\n"
    "void main() { gl_Position = vec4(pos, 0.0, 1.0); }\n";

// Compiled from several strings: the first two are cut by their lengths (the junk after them is not
// part of the source), the last ends at its terminating zero.
GLuint fragmentShader(const std::vector<std::string>& parts, const std::vector<GLint>& lengths) {
    std::vector<const GLchar*> texts;
    for (const std::string& p : parts) texts.push_back(p.c_str());
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, static_cast<GLsizei>(texts.size()), texts.data(), lengths.data());
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        ADD_FAILURE() << log;
    }
    return shader;
}

TEST(ShadersComputeAtFullPrecision, MediumPrecisionGivesTheFullResult) {
    hostgfx::GlTestContext gl(4, 4);
    ASSERT_TRUE(gl.ok());
    // fract(u * 1000) for u = 0.123456: 0.456 at 32 bits; at 16 bits u is 0.12347 and the product rounds to
    // 123.5, giving 0.5.
    const std::vector<std::string> parts = {
        "precision mediump float;JUNK", "uniform lowp float lowpass;\nuniform float u;JUNK",
        "\nvoid main() { mediump float x = fract(u * 1000.0); gl_FragColor = vec4(x, lowpass, 0.0, 1.0); }\n"};
    const GLuint p = hostgfx::GlTestContext::link(hostgfx::GlTestContext::compile(GL_VERTEX_SHADER, kVertex),
                                                  fragmentShader(parts, {24, 44, -1}));
    glUseProgram(p);
    const GLint lowpass = glGetUniformLocation(p, "lowpass");
    ASSERT_NE(-1, lowpass) << "a name containing a qualifier kept";
    glUniform1f(lowpass, 0.25f);
    glUniform1f(glGetUniformLocation(p, "u"), 0.123456f);
    static const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    const std::vector<uint8_t> px = hostgfx::GlTestContext::read(4, 4);
    const double full = 0.123456f * 1000.0 - std::floor(0.123456f * 1000.0);
    EXPECT_NEAR(full * 255.0, px[0], 1.0);
    EXPECT_NEAR(0.25 * 255.0, px[1], 1.0);
    glDeleteProgram(p);
}

}  // namespace
