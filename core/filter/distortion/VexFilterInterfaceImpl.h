// The callback object that filter 448 hands to its correction library: uniform setters on the filter's
// program, and a list of the GL textures the library made, for the filter to release. Not reference
// counted; made on the stack for one call. The virtual functions are called by the library: their order
// is fixed.
// Thread: setters on the render thread; releaseTexture and deleteTextures on any thread (own lock).
#pragma once
#include <veximaging/Export.h>
#include <mutex>
#include <set>

#include <utils/StrongPointer.h>

class EglProgram;
class EglProgramManager;

class VEX_EXPORT VexFilterInterfaceImpl {
  public:
    /// Without a program: the setters do nothing.
    VexFilterInterfaceImpl();
    explicit VexFilterInterfaceImpl(const android::sp<EglProgram>& program);
    /// Names still listed are not released.
    virtual ~VexFilterInterfaceImpl();

    /// Registers uniform name of GLSL type glType (e.g. GL_FLOAT) on the program.
    virtual void setIndexer(const char* name, int glType);
    virtual void setUniformi(const char* name, int value);
    virtual void setUniformf(const char* name, float value);
    /// components 1 to 4; count vectors read from values.
    virtual void setUniformfv(const char* name, int components, int count, const float* values);
    /// Lists a texture for release; 0 is ignored, a name already listed is listed once.
    virtual void releaseTexture(unsigned int texture);

    /// Hands every listed texture to the manager's deferred release and empties the list.
    void deleteTextures(EglProgramManager& manager);

  private:
    android::sp<EglProgram> mProgram;
    std::set<unsigned int> mTextures;  // guarded by mLock
    std::mutex mLock;
};
