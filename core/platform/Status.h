// Status codes shared by the engine's layers. Results are int: 0 or one of these; a positive value
// is an EGL error code where an operation says so. A class that names a code of its own for what its
// callers test (a processor's kStopped, a loader's kNotVerified) defines it as one of these, so that each
// number has this one home.
#pragma once

enum VexStatus : int {
    kOk = 0,
    kErrorGL = -1,                  // GL or EGL call failed, a shader, model or picture did not load, or
                                    // there is nothing to load (no library, no effect)
    kErrorBadArgument = -2,         // missing picture, manager, pixels or specification; a refused input
    kErrorInvalidSize = -3,         // width or height below 1, or an input that cannot be used or copied
    kErrorInvalidPreviewSize = -4,  // a filter was given an unusable preview size
    kErrorNoResources = -5,         // a GL object or a coder could not be made, or no texture unit is left
    kErrorUnsupported = -6,         // the type or format does not support the operation
    kErrorIncomplete = -7,          // wrong state (not initialized, stopped, no window), or an incomplete
                                    // frame buffer, specification or processing step
    kErrorFileLoad = -8,            // a file could not be read or decoded
    kErrorWorkQueueDone = -38,      // the work queue was cancelled or has finished
    kNoNewFrame = 256,              // latching found no frame newer than the last one
};
