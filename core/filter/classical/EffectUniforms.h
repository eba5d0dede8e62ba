// Steps the single-shader effects share when they prepare and set their uniforms.
// Thread: the render thread (inside loadPartialShader and onDrawFrame).
#pragma once
#include <cstddef>

#include <GLES2/gl2.h>

class EglProgramManager;

namespace classical {

/// A uniform of a snippet and its GL type (GL_FLOAT, GL_SAMPLER_2D).
struct UniformSpec {
    const char* name;
    GLenum glType;
};

/// Binds the manager's primary program and registers the uniforms in it (after the snippet was linked);
/// nothing without a primary program. 0.
int registerUniforms(EglProgramManager& manager, const UniformSpec* specs, size_t count);

template <size_t N>
int registerUniforms(EglProgramManager& manager, const UniformSpec (&specs)[N]) {
    return registerUniforms(manager, specs, N);
}

/// Camera 0's texture size in pixels as the manager knows it; a size that was never set reads as 1, so
/// that the per-pixel steps derived from it stay finite.
float cameraWidth(const EglProgramManager& manager);
float cameraHeight(const EglProgramManager& manager);

}  // namespace classical
