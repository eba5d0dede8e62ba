// The shader-program cache of one sticker draw context: every colour pass, component and model asks it
// for a program by type; the first request builds the program from the sources embedded in the library
// (vertex and fragment shaders beside this file), registers its attribute and uniform names, and the
// program is then served from the cache until release().
//
// Call order: initialize(), then getProgram() as often as needed, then release(manager) before the last
// strong pointer is dropped (the destructor hands nothing to the manager).
//
// Thread: the render thread (the one whose EGL context draws the filter); release() also on the thread
// that replaces the filter, where it only queues the programs with the manager. No lock.
#pragma once

#include <array>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"

class AssetProgram : public virtual android::RefBase {
  public:
    enum ProgramType : int {
        PROGRAM_TYPE_CAMERA = 101,          // camera colour pass with face warp
        PROGRAM_TYPE_CAMERA_STICKER = 102,  // 101 mixed with a sticker layer, or the layer alone through FXAA
        PROGRAM_TYPE_DEBUG_POINTS = 103,    // points of one constant colour
        PROGRAM_TYPE_TEXTURED_QUAD = 104,   // a textured quad placed by u_MVPMatrix
        PROGRAM_TYPE_OBJ = 105,             // lit OBJ mesh
        PROGRAM_TYPE_OBJ_REFLECTION = 106,  // lit OBJ mesh with a reflection map
        PROGRAM_TYPE_OBJ_NORMAL = 107,      // lit OBJ mesh with a normal map
        PROGRAM_TYPE_OBJ_REFLECTION_NORMAL = 108,
        PROGRAM_TYPE_SKINNED_MODEL = 109,  // simple skinned glTF mesh
        PROGRAM_TYPE_SKY_BOX = 110,        // cube map on the far plane
        PROGRAM_TYPE_AVATAR_PBR = 111,     // avatar physically based shading
    };
    static constexpr int kFirstType = PROGRAM_TYPE_CAMERA;
    static constexpr int kLastType = PROGRAM_TYPE_AVATAR_PBR;

    AssetProgram();

    /// Marks the cache initialized; 0, also when it already was.
    int initialize();
    /// The cached program of type, else a newly built one. Null when type is no program type, when this
    /// build has no sources for it, or when it fails to compile or link; nothing is cached then, so the
    /// next request tries again. The program returned last by a build is left in use (glUseProgram).
    android::sp<EglProgram> getProgram(ProgramType type);
    /// When initialized: hands every cached program, in ascending type order, to the manager's deferred
    /// release, empties the cache and clears initialized. When not initialized: nothing (the programs stay).
    void release(EglProgramManager& manager);

  protected:
    ~AssetProgram() override;

  private:
    // Builds, registers and caches the program; logs "addProgram : <type>" for every call.
    android::sp<EglProgram> addProgram(ProgramType type);

    std::array<android::sp<EglProgram>, kLastType - kFirstType + 1> mPrograms;  // by type - kFirstType
    bool mInitialized = false;
};
