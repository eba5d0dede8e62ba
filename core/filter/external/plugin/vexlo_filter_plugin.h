/*
 * The interface between the camera effects engine and a filter library of another vendor. Plain C, no
 * other header needed beyond the C library's <stddef.h>.
 *
 * A filter library is a shared object that exports two functions:
 *
 *     ExternalFilterWrapper* Create(void);        a new filter record, or NULL
 *     void Destroy(ExternalFilterWrapper* self);  frees the record and everything it owns
 *
 * The record is a table of function pointers, one slot per native pointer (4 bytes on 32-bit ARM, 8 on
 * 64-bit), in the order below; every function receives the record itself first. Reserved slots are never
 * called and may be NULL; a NULL function slot is treated as the default given beside it.
 *
 * Call order, all on the engine's render thread with its GL context current unless said otherwise:
 *   Create -> getName, getCapabilities, usePrimaryProgram -> loadFragmentShader(0) -> initialize(info)
 *   -> onDrawFrame(width, height, isPreview) every frame -> releaseGL (any thread: only hand back the
 *   texture names; the engine deletes them on its render thread) -> Destroy.
 *   setOptionInt and setOptionString may come from any thread at any time between Create and Destroy.
 *
 * The strings in the info record stay valid until Destroy has returned.
 */
#ifndef VEXLO_FILTER_PLUGIN_H
#define VEXLO_FILTER_PLUGIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* getCapabilities bit: the library draws through GL. Without it the engine neither loads its shader nor
 * draws it. */
#define VEXLO_FILTER_CAPABILITY_GL 2

/* The integer option with which the engine passes the orientation of camera 0 (0 to 3) when it changes. */
#define VEXLO_FILTER_OPTION_CAMERA0_GEOMETRY_TYPE "Camera0GeometryType"

typedef struct ExternalFilterInfo {
    const char* textureDirectory; /* NUL-terminated, ends with '/' */
    const char* packageName;      /* texture package of the library */
    unsigned int program;         /* GL program into which the library's fragment shader is linked */
    int textureUnit;              /* first texture unit the library may use */
    int camera0Width;             /* pixels; 0 in thumbnails */
    int camera0Height;
    int camera1Width; /* camera 0's size when there is no second camera */
    int camera1Height;
    int mCamera0GeometryType; /* 0 flipped, 1 normal, 2 rotated 180, 3 mirrored */
} ExternalFilterInfo;

typedef struct ExternalFilterWrapper ExternalFilterWrapper;

struct ExternalFilterWrapper {
    void* reserved0;
    void* reserved1;
    /* A name for log lines. NULL slot: "(unnamed)". */
    const char* (*getName)(ExternalFilterWrapper* self);
    void* reserved3;
    /* Non-zero: the engine draws with its primary program, into which the fragment shader is linked.
     * NULL slot: 0. */
    int (*usePrimaryProgram)(ExternalFilterWrapper* self);
    /* Called once after the shader is linked; the result is ignored. */
    int (*initialize)(ExternalFilterWrapper* self, const ExternalFilterInfo* info);
    /* Called with 0: compiles the fragment shader in the current context and returns its GL shader name,
     * or a negative value on failure. NULL slot: -1. */
    int (*loadFragmentShader)(ExternalFilterWrapper* self, int reserved);
    /* Draws one frame of width x height pixels; isPreview is 1 for the live preview, else 0. The program
     * is bound and the camera texture is on unit 0. The result is ignored. */
    int (*onDrawFrame)(ExternalFilterWrapper* self, int width, int height, int isPreview);
    void* reserved8;
    /* Flag bits, VEXLO_FILTER_CAPABILITY_*. NULL slot: 0. */
    int (*getCapabilities)(ExternalFilterWrapper* self);
    void* reserved10;
    /* Options; results are ignored. The strings are the caller's and valid only during the call. */
    int (*setOptionInt)(ExternalFilterWrapper* self, const char* key, int value);
    int (*setOptionString)(ExternalFilterWrapper* self, const char* key, const char* value);
    /* Hands back the GL texture names the library made: *textures := its array (it stays the library's),
     * *count := how many. 0 on success. */
    int (*releaseGL)(ExternalFilterWrapper* self, unsigned int** textures, int* count);
};

typedef ExternalFilterWrapper* (*ExternalFilterCreateFunction)(void);
typedef void (*ExternalFilterDestroyFunction)(ExternalFilterWrapper* self);

/* The layout is fixed: slot n at n native pointers. */
#ifdef __cplusplus
#define VEXLO_FILTER_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define VEXLO_FILTER_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif
#define VEXLO_FILTER_SLOT(n) ((n) * sizeof(void*))
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterWrapper, getName) == VEXLO_FILTER_SLOT(2), "getName slot");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterWrapper, usePrimaryProgram) == VEXLO_FILTER_SLOT(4),
                           "usePrimaryProgram slot");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterWrapper, initialize) == VEXLO_FILTER_SLOT(5), "initialize slot");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterWrapper, loadFragmentShader) == VEXLO_FILTER_SLOT(6),
                           "loadFragmentShader slot");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterWrapper, onDrawFrame) == VEXLO_FILTER_SLOT(7), "onDrawFrame slot");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterWrapper, getCapabilities) == VEXLO_FILTER_SLOT(9),
                           "getCapabilities slot");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterWrapper, setOptionInt) == VEXLO_FILTER_SLOT(11), "setOptionInt slot");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterWrapper, setOptionString) == VEXLO_FILTER_SLOT(12),
                           "setOptionString slot");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterWrapper, releaseGL) == VEXLO_FILTER_SLOT(13), "releaseGL slot");
VEXLO_FILTER_STATIC_ASSERT(sizeof(ExternalFilterWrapper) == VEXLO_FILTER_SLOT(14), "fourteen slots");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterInfo, packageName) == sizeof(void*), "package after directory");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterInfo, program) == 2 * sizeof(void*), "program after strings");
VEXLO_FILTER_STATIC_ASSERT(offsetof(ExternalFilterInfo, mCamera0GeometryType) == 2 * sizeof(void*) + 6 * sizeof(int),
                           "seven 4-byte fields after the strings");
#undef VEXLO_FILTER_SLOT
#undef VEXLO_FILTER_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* VEXLO_FILTER_PLUGIN_H */
