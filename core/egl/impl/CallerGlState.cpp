/*
 * Records the caller's GL state on construction, clears the vertex array and buffer bindings so
 * that the engine's drawing starts from a known state, and puts the state back on destruction. In
 * between, bindTarget() leads drawing back to the caller's frame buffer and viewport. Of the
 * texture state only the active unit is kept, not the textures bound.
 */
#include "egl/CallerGlState.h"

#include "egl/impl/CallerBindings.h"

namespace {

GLuint nameOf(GLenum binding) {
    return static_cast<GLuint>(callerbindings::integer(binding));
}

// The name when it still names an object, else 0.
template <typename IsObject>
GLuint alive(GLuint name, IsObject isObject) {
    return callerbindings::alive(static_cast<GLint>(name), isObject);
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
    // The element buffer binding belongs to the bound vertex-array object, so this is read only
    // after object 0 is bound. Read earlier, it would give the caller's own object's buffer.
    mDefaultElementBuffer = nameOf(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    if (mArrayBuffer != 0) glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (mDefaultElementBuffer != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

CallerGlState::~CallerGlState() {
    // The default vertex-array object gets its element buffer back first; the caller's own one was
    // never bound meanwhile, so its element buffer is as it was.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, alive(mDefaultElementBuffer, glIsBuffer));
    // Object 0 is already bound, so a vertex array deleted meanwhile needs no further call.
    if (alive(mVertexArray, glIsVertexArray) != 0) glBindVertexArray(mVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, alive(mArrayBuffer, glIsBuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, alive(mDrawFrameBuffer, glIsFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, alive(mReadFrameBuffer, glIsFramebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, alive(mRenderBuffer, glIsRenderbuffer));
    glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
    glActiveTexture(static_cast<GLenum>(mActiveTexture));
    glUseProgram(alive(mProgram, glIsProgram));
}

void CallerGlState::bindTarget() const {
    // Binds the saved name without testing it, so the caller's frame buffer must still exist here.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mDrawFrameBuffer);
    glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
}
