// The caller's GL bindings, read when an operation of the GL object layer starts and put back when it
// ends, so that making, reading or freeing an object never redirects the caller's draw. GL thread only.
#pragma once
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace callerbindings {

inline GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

/// The query of the texture bound on target (GL_TEXTURE_2D, GL_TEXTURE_EXTERNAL_OES or
/// GL_TEXTURE_CUBE_MAP); 0 for any other target.
inline GLenum bindingQuery(GLenum target) {
    switch (target) {
        case GL_TEXTURE_2D:
            return GL_TEXTURE_BINDING_2D;
        case GL_TEXTURE_EXTERNAL_OES:
            return GL_TEXTURE_BINDING_EXTERNAL_OES;
        case GL_TEXTURE_CUBE_MAP:
            return GL_TEXTURE_BINDING_CUBE_MAP;
        default:
            return 0;
    }
}

/// name when it still names an object of the kind isObject tests, else 0. Binding a name that was
/// deleted meanwhile would make a new, empty object of that name.
inline GLuint alive(GLint name, GLboolean(GL_APIENTRY* isObject)(GLuint)) {
    const GLuint object = static_cast<GLuint>(name);
    return object != 0 && isObject(object) ? object : 0;
}

}  // namespace callerbindings

/// Puts the caller's frame buffer, render buffer and (when a target is given) the texture of that
/// target on the active unit back at the end of the scope. An object deleted inside the scope is not
/// bound again: GL has already reverted its binding to 0.
class CallerBindings {
  public:
    explicit CallerBindings(GLenum textureTarget = 0)
        : mFrameBuffer(callerbindings::integer(GL_FRAMEBUFFER_BINDING)),
          mRenderBuffer(callerbindings::integer(GL_RENDERBUFFER_BINDING)),
          mTextureTarget(callerbindings::bindingQuery(textureTarget) != 0 ? textureTarget : 0),
          mTexture(mTextureTarget != 0 ? callerbindings::integer(callerbindings::bindingQuery(textureTarget)) : 0) {}
    ~CallerBindings() {
        glBindFramebuffer(GL_FRAMEBUFFER, callerbindings::alive(mFrameBuffer, glIsFramebuffer));
        glBindRenderbuffer(GL_RENDERBUFFER, callerbindings::alive(mRenderBuffer, glIsRenderbuffer));
        if (mTextureTarget != 0) glBindTexture(mTextureTarget, callerbindings::alive(mTexture, glIsTexture));
    }
    CallerBindings(const CallerBindings&) = delete;
    CallerBindings& operator=(const CallerBindings&) = delete;

  private:
    GLint mFrameBuffer;
    GLint mRenderBuffer;
    GLenum mTextureTarget;
    GLint mTexture;
};

/// Puts the caller's external textures of the first units (the camera units), and its active unit,
/// back at the end of the scope, for operations that bind pictures of their own in the cameras' place.
class CallerCameraTextures {
  public:
    static constexpr int kUnits = 2;

    CallerCameraTextures() : mActiveUnit(callerbindings::integer(GL_ACTIVE_TEXTURE)) {
        for (int unit = 0; unit < kUnits; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            mTextures[unit] = callerbindings::integer(GL_TEXTURE_BINDING_EXTERNAL_OES);
        }
        glActiveTexture(mActiveUnit);
    }
    ~CallerCameraTextures() {
        for (int unit = 0; unit < kUnits; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_EXTERNAL_OES, callerbindings::alive(mTextures[unit], glIsTexture));
        }
        glActiveTexture(mActiveUnit);
    }
    CallerCameraTextures(const CallerCameraTextures&) = delete;
    CallerCameraTextures& operator=(const CallerCameraTextures&) = delete;

  private:
    GLint mActiveUnit;
    GLint mTextures[kUnits] = {};
};
