// The single-shader effects: each is a fragment snippet defining "vec4 doEffect()" that the program
// manager splices into its one-camera template and draws in one pass through its primary program.
// Subclasses give their snippet and id, and optionally prepare uniforms and textures.
// Thread: construction and releaseGL on callers' threads; loading and drawing on the render thread.
#pragma once
#include "filter/VexFilter.h"

class ClassicalEffects : public VexFilter {
  public:
    /// Compiles the snippet into the manager's primary program and links it, then initResource. 0, -1
    /// when the snippet does not compile, or the link result.
    int loadPartialShader(EglProgramManager& manager) override;
    /// The manager draws the pass; nothing to add. 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Nothing held. 0.
    int releaseGL(EglProgramManager& manager) override;

    /// Registers uniforms and makes textures after linking; its result is not used by the loader. 0.
    virtual int initResource(EglProgramManager& manager);
    /// The snippet, a static string.
    virtual const char* getFragmentShader() const = 0;
};
