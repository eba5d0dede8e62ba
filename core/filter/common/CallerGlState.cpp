/*
 * Records the caller's framebuffers, renderbuffer, program, vertex array, buffers, viewport and
 * active texture unit on construction and puts them back on destruction, so an object declared at
 * the top of a draw brackets what follows. The constructor leaves the default vertex array bound
 * with no array or element buffer. bindTarget goes back to the caller's draw target before the
 * scope ends.
 */
#include "filter/common/CallerGlState.h"

namespace {

GLuint nameOf(GLenum binding) {
    GLint value = 0;
    glGetIntegerv(binding, &value);
    return static_cast<GLuint>(value);
}

}  // namespace

CallerGlState::CallerGlState()
    : mDrawFrameBuffer(nameOf(GL_DRAW_FRAMEBUFFER_BINDING)),
      mReadFrameBuffer(nameOf(GL_READ_FRAMEBUFFER_BINDING)),
      mRenderBuffer(nameOf(GL_RENDERBUFFER_BINDING)),
      mProgram(nameOf(GL_CURRENT_PROGRAM)),
      mVertexArray(nameOf(GL_VERTEX_ARRAY_BINDING)),
      mArrayBuffer(nameOf(GL_ARRAY_BUFFER_BINDING)) {
    glGetIntegerv(GL_VIEWPORT, mViewport);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &mActiveTexture);
    if (mVertexArray != 0) glBindVertexArray(0);
    // The element buffer binding is part of the bound vertex array, so it is read after the switch
    // to the default one; read earlier, it would be the buffer of the caller's array.
    mDefaultElementBuffer = nameOf(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    if (mArrayBuffer != 0) glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (mDefaultElementBuffer != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

CallerGlState::~CallerGlState() {
    // The default vertex-array object gets its element buffer back first; the caller's own one was
    // never bound meanwhile, so its element buffer is as it was.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glIsBuffer(mDefaultElementBuffer) ? mDefaultElementBuffer : 0);
    if (mVertexArray != 0 && glIsVertexArray(mVertexArray)) glBindVertexArray(mVertexArray);
    // A name deleted in the meantime fails the glIs check and 0 is bound instead, as binding the
    // old name could create a new, empty object.
    glBindBuffer(GL_ARRAY_BUFFER, glIsBuffer(mArrayBuffer) ? mArrayBuffer : 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, glIsFramebuffer(mDrawFrameBuffer) ? mDrawFrameBuffer : 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, glIsFramebuffer(mReadFrameBuffer) ? mReadFrameBuffer : 0);
    glBindRenderbuffer(GL_RENDERBUFFER, glIsRenderbuffer(mRenderBuffer) ? mRenderBuffer : 0);
    glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
    glActiveTexture(static_cast<GLenum>(mActiveTexture));
    glUseProgram(glIsProgram(mProgram) ? mProgram : 0);
}

void CallerGlState::bindTarget() const {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mDrawFrameBuffer);
    glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
}
