/*
 * Runs a picture through one of three fragment programs in an off-screen GL context and reads the
 * result back to memory. The constructor makes the context, the programs, the two tables, the quad
 * and the JPEG handles once. A live pass and a picture then take the same path: make the context
 * current, size the buffers with target(), convert to RGBA in mRgba, upload to mInput, and let
 * drawWith() draw into mOutput and fill mReadBack. They share those buffers, so each call
 * overwrites the pixels of the one before.
 */
#include "Floor.h"

#include <algorithm>
#include <cstring>

#include <libyuv.h>
#include <turbojpeg.h>

namespace bench {

namespace {

constexpr int kQuality = 98;
// 8 tiles of 64 texels a side. The 512.0 and 0.125 in kTableDraw and the 64 and 63 of the
// constructor's fill loop rest on this, so they change together.
constexpr int kTableSide = 512;
// One entry for each 8-bit level; the fill divides by 255 so that the last entry is exactly 1.
constexpr int kCurveLength = 256;

const char* const kVertex = R"(#version 300 es
in vec2 a_position;
out highp vec2 v_uv;
void main() {
    v_uv = a_position * 0.5 + 0.5;
    gl_Position = vec4(a_position, 0.0, 1.0);
})";

const char* const kPlain = R"(#version 300 es
precision highp float;
in highp vec2 v_uv;
uniform sampler2D u_input;
out vec4 o_colour;
void main() { o_colour = texture(u_input, v_uv); })";

// The effects' own arithmetic: corners darkened, the curve, strength, desaturation and fade.
const char* const kCurveDraw = R"(#version 300 es
precision highp float;
in highp vec2 v_uv;
uniform sampler2D u_input;
uniform sampler2D u_curve;
out vec4 o_colour;
const float kRatio = 16.0 / 9.0;
void main() {
    vec4 colour = texture(u_input, v_uv);
    vec2 d = vec2((v_uv.x - 0.5) * kRatio, v_uv.y - 0.5);
    vec3 c = colour.rgb * (1.0 - smoothstep(0.6, 1.2, length(d)));
    vec3 t = vec3(texture(u_curve, vec2(c.r, 0.5)).r, texture(u_curve, vec2(c.g, 0.5)).g,
                  texture(u_curve, vec2(c.b, 0.5)).b);
    t = mix(c, t, 0.9);
    c = mix(t, vec3(dot(t, vec3(0.299, 0.587, 0.114))), 0.1);
    o_colour = vec4(mix(c, vec3(1.0), 0.05), 1.0);
})";

// 64 levels of blue as an 8x8 grid of 64x64 tiles of red and green; two tiles blended; corners
// darkened first and the result mixed by strength, as the look-up effect does.
const char* const kTableDraw = R"(#version 300 es
precision highp float;
in highp vec2 v_uv;
uniform sampler2D u_input;
uniform sampler2D u_table;
out vec4 o_colour;
const float kRatio = 16.0 / 9.0;
void main() {
    vec4 colour = texture(u_input, v_uv);
    vec2 d = vec2((v_uv.x - 0.5) * kRatio, v_uv.y - 0.5);
    vec3 c = colour.rgb * (1.0 - smoothstep(0.6, 1.2, length(d)));
    float blue = clamp(c.b, 0.01, 0.99) * 63.0;
    vec2 q1 = vec2(mod(floor(blue), 8.0), floor(floor(blue) / 8.0));
    vec2 q2 = vec2(mod(ceil(blue), 8.0), floor(ceil(blue) / 8.0));
    vec2 inner = clamp(0.5 / 512.0 + (0.125 - 0.5 / 512.0) * c.rg, 0.001, 0.123);
    vec3 a = texture(u_table, q1 * 0.125 + inner).rgb;
    vec3 b = texture(u_table, q2 * 0.125 + inner).rgb;
    o_colour = vec4(mix(c, mix(a, b, fract(blue)), 0.9), colour.a);
})";

// The compile status is not read here: a program with a shader that failed to compile does not
// link, so link() reports both kinds of failure as 0.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint link(const char* fragment) {
    GLuint program = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, kVertex);
    GLuint f = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, v);
    glAttachShader(program, f);
    // A binding takes effect only at the next link, so it comes before glLinkProgram. drawWith()
    // feeds the quad to location 0 in every program.
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);
    // An attached shader is only marked for deletion; it goes when its program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok ? program : 0;
}

// Null pixels reserve the storage without filling it, as target() does. The new texture stays
// bound to the active unit.
GLuint texture2D(int width, int height, const void* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating would mix opposite edges: a level of 1.0 looks up the curve at its right border,
    // where the filter would blend entry 255 half and half with entry 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

}  // namespace

// Each early return leaves mReady false, so callers test ready() first. On success the context
// stays current on this thread, which main() relies on when it reads the renderer's name.
Floor::Floor() {
    mDisplay = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (mDisplay == EGL_NO_DISPLAY || !eglInitialize(mDisplay, nullptr, nullptr)) return;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still match no configuration, hence the test of count.
    if (!eglChooseConfig(mDisplay, configAttributes, &config, 1, &count) || count < 1) return;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    mContext = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    // Drawing goes to mFramebuffer; the surface exists so that the context can be made current.
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    mSurface = eglCreatePbufferSurface(mDisplay, config, surfaceAttributes);
    if (mContext == EGL_NO_CONTEXT || mSurface == EGL_NO_SURFACE) return;
    if (!eglMakeCurrent(mDisplay, mSurface, mSurface, mContext)) return;

    // In the order of Floor::Draw, whose value drawWith() uses as the index.
    mPrograms[0] = link(kPlain);
    mPrograms[1] = link(kCurveDraw);
    mPrograms[2] = link(kTableDraw);
    // A gentle S curve and an identity table with a warm cast: values that change every pixel.
    std::vector<uint8_t> curve(kCurveLength * 4);
    // The curve is 3x^2 - 2x^3, which keeps both ends, darkens below the middle and brightens
    // above it: entry 64 becomes 40 and entry 192 becomes 216.
    for (int i = 0; i < kCurveLength; ++i) {
        const float x = i / 255.0f;
        const float y = x * x * (3.0f - 2.0f * x);
        for (int c = 0; c < 3; ++c) curve[i * 4 + c] = static_cast<uint8_t>(y * 255.0f + 0.5f);
        curve[i * 4 + 3] = 255;
    }
    mCurve = texture2D(kCurveLength, 1, curve.data());
    std::vector<uint8_t> table(static_cast<size_t>(kTableSide) * kTableSide * 4);
    for (int y = 0; y < kTableSide; ++y) {
        for (int x = 0; x < kTableSide; ++x) {
            uint8_t* p = &table[(static_cast<size_t>(y) * kTableSide + x) * 4];
            // Tiles run left to right, then by rows, as kTableDraw finds them. Texel (70, 130)
            // lies in column 1 of row 2, so blue is level 17, stored as 68; red is level 6, stored
            // as 24 + 10 = 34; green is level 2, stored as 8.
            const int blue = (y / 64) * 8 + x / 64;
            p[0] = static_cast<uint8_t>(std::min(255, (x % 64) * 255 / 63 + 10));
            p[1] = static_cast<uint8_t>((y % 64) * 255 / 63);
            p[2] = static_cast<uint8_t>(blue * 255 / 63);
            p[3] = 255;
        }
    }
    mTable = texture2D(kTableSide, kTableSide, table.data());
    // Corners in triangle strip order: lower left, lower right, upper left, upper right.
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenBuffers(1, &mQuad);
    glBindBuffer(GL_ARRAY_BUFFER, mQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glGenFramebuffers(1, &mFramebuffer);
    mDecoder = tjInitDecompress();
    mEncoder = tjInitCompress();
    mReady = mPrograms[0] && mPrograms[1] && mPrograms[2] && mDecoder && mEncoder;
}

Floor::~Floor() {
    if (mDecoder) tjDestroy(mDecoder);
    if (mEncoder) tjDestroy(mEncoder);
    if (mContext == EGL_NO_CONTEXT) return;
    for (GLuint p : mPrograms) glDeleteProgram(p);
    // GL ignores the name 0, so mInput and mOutput need no test when target() never ran.
    const GLuint textures[] = {mInput, mCurve, mTable, mOutput};
    glDeleteTextures(4, textures);
    glDeleteFramebuffers(1, &mFramebuffer);
    glDeleteBuffers(1, &mQuad);
    // A context or surface that is still current would outlive its destroy call, so both are
    // released first.
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(mDisplay, mSurface);
    eglDestroyContext(mDisplay, mContext);
}

// The engine's offline processor makes its own context current on this thread and leaves none.
void Floor::makeCurrent() {
    if (eglGetCurrentContext() != mContext) eglMakeCurrent(mDisplay, mSurface, mSurface, mContext);
}

// Remade only when the size changes, as any careful renderer does.
void Floor::target(int width, int height) {
    // The stored size starts at 0 x 0, so the first picture makes the textures.
    if (width == mWidth && height == mHeight) return;
    mWidth = width;
    mHeight = height;
    glDeleteTextures(1, &mInput);
    glDeleteTextures(1, &mOutput);
    mInput = texture2D(width, height, nullptr);
    mOutput = texture2D(width, height, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    // The new mOutput is another texture object, so it has to be attached again after each change
    // of size.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mOutput, 0);
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    mRgba.resize(bytes);
    mReadBack.resize(bytes);
    mFrame.resize(bytes);
}

// Needs target() to have run for this size and mInput to hold the picture.
void Floor::drawWith(Draw draw) {
    const GLuint program = mPrograms[static_cast<int>(draw)];
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    // The viewport starts at the size of the 1x1 surface and does not follow the frame buffer, so
    // it is set for each draw.
    glViewport(0, 0, mWidth, mHeight);
    glUseProgram(program);
    // A curve or table draw leaves unit 1 active, and the next upload then binds mInput there.
    // Binding both units afresh here keeps the samplers right whatever ran before.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mInput);
    glUniform1i(glGetUniformLocation(program, "u_input"), 0);
    if (draw != Draw::kPlain) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, draw == Draw::kCurve ? mCurve : mTable);
        glUniform1i(glGetUniformLocation(program, draw == Draw::kCurve ? "u_curve" : "u_table"), 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, mQuad);
    glEnableVertexAttribArray(0);
    // With mQuad bound, the null pointer is an offset of 0 into that buffer.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Reading into client memory waits until the draw is finished, so a time taken around a pass
    // includes the GPU's work.
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, mReadBack.data());
}

void Floor::pass(const std::vector<uint8_t>& nv21, int width, int height, Draw draw) {
    makeCurrent();
    target(width, height);
    // The interleaved chroma follows width x height bytes of luma, at 921600 for 1280x720. Its
    // rows hold whole pairs, so an odd width rounds up: 5 pixels take 6 bytes. nv21 must hold both
    // planes in full.
    const uint8_t* vu = nv21.data() + static_cast<size_t>(width) * height;
    // With the U/V-swapped JPEG constants the NV12 routine reads NV21 and writes RGBA bytes.
    libyuv::NV12ToARGBMatrix(nv21.data(), width, vu, (width + 1) / 2 * 2, mRgba.data(), width * 4,
                             &libyuv::kYvuJPEGConstants, width, height);
    glBindTexture(GL_TEXTURE_2D, mInput);
    // Refills the storage target() made, so a pass of unchanged size allocates no texture.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, mRgba.data());
    drawWith(draw);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) memcpy(&mFrame[y * row], &mReadBack[(height - 1 - y) * row], row);
}

size_t Floor::picture(const std::vector<uint8_t>& jpeg, Draw draw) {
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    makeCurrent();
    tjhandle decoder = mDecoder;
    // Only the header is parsed here, because the buffers need the size before the pixels are
    // decoded.
    if (tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace) != 0)
        return 0;
    target(width, height);
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    // Y, U and V lie one after another, with chroma halved both ways as in the 4:2:0 pictures
    // jpegOf() writes. A 4000x3000 picture takes 12000000 + 2 x 3000000 = 18000000 bytes.
    mYuv.resize(static_cast<size_t>(width) * height + 2 * static_cast<size_t>(cw) * ch);
    unsigned char* planes[3] = {mYuv.data(), mYuv.data() + static_cast<size_t>(width) * height,
                                mYuv.data() + static_cast<size_t>(width) * height + static_cast<size_t>(cw) * ch};
    int strides[3] = {width, cw, cw};
    if (tjDecompressToYUVPlanes(decoder, jpeg.data(), jpeg.size(), planes, width, strides, height, 0) != 0) return 0;
    // J420 is the full-range YUV of JPEG, and libyuv's ABGR lies in memory as R, G, B, A, the
    // order GL_RGBA uploads.
    libyuv::J420ToABGR(planes[0], width, planes[1], cw, planes[2], cw, mRgba.data(), width * 4, width, height);
    glBindTexture(GL_TEXTURE_2D, mInput);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, mRgba.data());
    drawWith(draw);
    // A null pointer and a size of 0 let the encoder allocate the output itself, so it is given
    // back with tjFree. Only its size is kept.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // Rows were read bottom first: the encoder takes them in that order.
    if (tjCompress2(mEncoder, mReadBack.data(), width, width * 4, height, TJPF_RGBA, &out, &outSize, TJSAMP_420,
                    kQuality, TJFLAG_BOTTOMUP) != 0) {
        return 0;
    }
    tjFree(out);
    return outSize;
}

}  // namespace bench
