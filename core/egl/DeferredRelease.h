// Where a component's GL objects go when it lets them go. A component's release() may run on the
// render thread or on the thread that replaces the filter (no GL context there), and it is handed no
// manager; so the component tells this object about the program manager on every drawing call, and
// gives its GL objects back through it: they go to that manager's deferred release and are freed on the
// render thread at the start of its next draw.
//
// Rule for components: make GL objects only inside onDrawFrame, after attach(), so that every object a
// component holds has a manager to go to.
//
// Thread: attach() on the render thread; release*() wherever the component is released (the manager's
// lock keeps the two apart).
#pragma once

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include "egl/EglBuffer.h"
#include "egl/EglImage.h"
#include "egl/EglProgram.h"
#include "egl/EglProgramManager.h"

class DeferredRelease {
  public:
    /// Remembers manager (weakly) as the one that frees this component's GL objects.
    void attach(EglProgramManager& manager);
    /// Hands the object to the manager's deferred release and clears the pointer; nothing for null.
    /// When the manager is already gone (it is being destroyed on the render thread) the object is freed
    /// at once if a GL context is current, else only dropped.
    void releaseImage(android::sp<EglImage>& image);
    void releaseBuffer(android::sp<EglBuffer>& buffer);
    void releaseProgram(android::sp<EglProgram>& program);

  private:
    android::wp<EglProgramManager> mManager;
};
