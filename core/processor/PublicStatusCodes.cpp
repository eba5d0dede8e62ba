// The published headers name their result codes for callers who compile against them alone; each of
// those codes is one of the engine's own, so that a number has one meaning on both sides.
#include "platform/Status.h"
#include <veximaging/OpenGLManager.h>
#include <veximaging/VexEffectThumbnailProcessor.h>
#include <veximaging/VexImaging.h>

namespace {

constexpr bool same(int published, int engine) {
    return published == engine;
}

}  // namespace

static_assert(same(OpenGLManager::kBadState, kErrorInvalidSize), "an invalid camera id or picture is an invalid input");
static_assert(same(OpenGLManager::kNoResources, kErrorNoResources), "a picture target that cannot be made");
static_assert(same(OpenGLManager::kNotRunning, kErrorIncomplete), "a call in the wrong state");

static_assert(same(VexImaging::kNoFilter, kErrorInvalidSize), "a handle without a filter takes no input");

static_assert(same(VexEffectThumbnailProcessor::kErrorNoEffect, kErrorGL), "no effect to take the record");
static_assert(same(VexEffectThumbnailProcessor::kErrorBadSurface, kErrorInvalidSize),
              "a SurfaceTexture without consumer or producer");
