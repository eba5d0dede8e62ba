// What a draw into the caller's target leaves as it found it: the frame-buffer bindings (draw and
// read), the render-buffer binding, the viewport, the active texture unit, the program in use, the
// vertex-array object with its element buffer, and the array buffer. Every filter and thumbnail draw
// holds one for its whole length, so that passes into images of its own, programs of its own and the
// objects it makes or frees on the way never show to the caller.
// Thread: the GL thread of the draw; one object lives within one draw. The program manager holds one
// over its whole draw as well.
#pragma once
#include <GLES3/gl3.h>

class CallerGlState {
  public:
    /// Takes the caller's state, then binds the default vertex-array object and no array or element
    /// buffer: every draw of ours reads its vertices from client memory.
    CallerGlState();
    /// Puts the caller's state back; a name the draw freed meanwhile is bound as 0.
    ~CallerGlState();
    CallerGlState(const CallerGlState&) = delete;
    CallerGlState& operator=(const CallerGlState&) = delete;

    /// The caller's draw frame buffer: the target of a draw's last pass.
    GLuint frameBuffer() const { return mDrawFrameBuffer; }
    /// Binds the caller's frame buffer and viewport again, for a last pass after passes of our own.
    void bindTarget() const;

  private:
    GLuint mDrawFrameBuffer = 0;
    GLuint mReadFrameBuffer = 0;
    GLuint mRenderBuffer = 0;
    GLint mViewport[4] = {};
    GLint mActiveTexture = GL_TEXTURE0;
    GLuint mProgram = 0;
    GLuint mVertexArray = 0;
    GLuint mArrayBuffer = 0;
    GLuint mDefaultElementBuffer = 0;  // the element buffer of the default vertex-array object
};
