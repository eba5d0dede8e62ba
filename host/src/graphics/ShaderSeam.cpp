// The host's GPU computes every float at full precision: glShaderSource passes the engine's shaders to
// Mesa with "lowp" and "mediump" written as "highp". GLSL ES lets an implementation compute a lower
// precision more exactly, and many GPUs do; Mesa's software rasterizer instead emulates 16-bit floats
// for mediump, which costs it about half again the time of a full-precision draw and rounds colours
// the engine's shaders keep at 8 bits anyway. The executables and the engine library link libvexhost
// ahead of libGLESv2, so that this definition is the one they call. Any thread, as GL itself.
#include <dlfcn.h>

#include <cctype>
#include <string>

#include <GLES2/gl2.h>

#define VEX_GL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using ShaderSource = void(GL_APIENTRY*)(GLuint, GLsizei, const GLchar* const*, const GLint*);

constexpr const char* kGlesLibrary = "libGLESv2.so.2";  // loaded already: libvexhost links it

// Mesa's glShaderSource, whatever the order in which libraries were loaded.
ShaderSource mesaShaderSource() {
    static const ShaderSource source = [] {
        void* gles = dlopen(kGlesLibrary, RTLD_NOW | RTLD_NOLOAD);
        return gles != nullptr ? reinterpret_cast<ShaderSource>(dlsym(gles, "glShaderSource")) : nullptr;
    }();
    return source;
}

bool identifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The source with every "lowp" and "mediump" token written as "highp".
std::string fullPrecision(const std::string& source) {
    std::string out;
    out.reserve(source.size() + 64);
    size_t i = 0;
    while (i < source.size()) {
        if (!identifierChar(source[i])) {
            out += source[i++];
            continue;
        }
        size_t end = i;
        while (end < source.size() && identifierChar(source[end])) ++end;
        const std::string token = source.substr(i, end - i);
        out += token == "lowp" || token == "mediump" ? "highp" : token;
        i = end;
    }
    return out;
}

}  // namespace

VEX_GL_EXPORT void GL_APIENTRY glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                                              const GLint* length) {
    const ShaderSource forward = mesaShaderSource();
    if (forward == nullptr) return;
    if (count < 0 || string == nullptr) {
        forward(shader, count, string, length);  // GL reports the error
        return;
    }
    std::string joined;
    for (GLsizei i = 0; i < count; ++i) {
        if (string[i] == nullptr) {
            forward(shader, count, string, length);
            return;
        }
        if (length != nullptr && length[i] >= 0) {
            joined.append(string[i], static_cast<size_t>(length[i]));
        } else {
            joined.append(string[i]);
        }
    }
    const std::string promoted = fullPrecision(joined);
    const GLchar* text = promoted.c_str();
    forward(shader, 1, &text, nullptr);
}
