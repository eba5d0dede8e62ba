// Counts the GL objects alive in the current context, by probing names: textures, frame buffers,
// render buffers, buffers and programs. Names are handed out from 1 upward, so a bounded probe sees
// every object a test made.
#pragma once

#include <GLES2/gl2.h>

namespace stickerfilter {

struct GlObjects {
    int textures = 0;
    int frameBuffers = 0;
    int renderBuffers = 0;
    int buffers = 0;
    int programs = 0;
    bool operator==(const GlObjects& o) const {
        return textures == o.textures && frameBuffers == o.frameBuffers && renderBuffers == o.renderBuffers &&
               buffers == o.buffers && programs == o.programs;
    }
};

inline std::ostream& operator<<(std::ostream& out, const GlObjects& g) {
    return out << "{textures " << g.textures << ", frame buffers " << g.frameBuffers << ", render buffers "
               << g.renderBuffers << ", buffers " << g.buffers << ", programs " << g.programs << "}";
}

inline GlObjects countGlObjects(GLuint probe = 20000) {
    GlObjects g;
    for (GLuint n = 1; n <= probe; ++n) {
        g.textures += glIsTexture(n) == GL_TRUE;
        g.frameBuffers += glIsFramebuffer(n) == GL_TRUE;
        g.renderBuffers += glIsRenderbuffer(n) == GL_TRUE;
        g.buffers += glIsBuffer(n) == GL_TRUE;
        g.programs += glIsProgram(n) == GL_TRUE;
    }
    return g;
}

}  // namespace stickerfilter
