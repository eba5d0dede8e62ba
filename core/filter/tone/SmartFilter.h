// Filter 509: automatic tone correction from the caller's scene analysis. Each "smartfilter" byte
// option (a 52-byte record) replaces the eleven uniform values; until the first record the picture is
// drawn unchanged.
// Thread: construction, setOption and releaseGL on callers' threads; loadPartialShader and onDrawFrame
// on the render thread.
#pragma once
#include <utils/StrongPointer.h>

#include "filter/VexFilter.h"
#include "filter/tone/SmartFilterRecord.h"

class EglProgram;

class SmartFilter : public VexFilter {
  public:
    SmartFilter();
    ~SmartFilter() override;

    int getFilterType() const override;
    /// "smartfilter": decodes a record of at least 52 bytes (extra is not read) and answers 1; a null
    /// or shorter record answers 0 and changes nothing. Other keys: 0.
    int setOption(const char* key, const unsigned char* data, int size, int extra) override;
    using VexFilter::setOption;
    /// Builds the program, replacing an older one. 0; -5 the program cannot be made; -1 the shader does
    /// not compile; the link result otherwise.
    int loadPartialShader(EglProgramManager& manager) override;
    /// Draws with the values of the latest record; nothing without a program. 0.
    int onDrawFrame(EglProgramManager& manager) override;
    /// Hands the program to the manager. 0.
    int releaseGL(EglProgramManager& manager) override;
    virtual const char* getFragmentShader() const;

  private:
    android::sp<EglProgram> mProgram;
    SmartFilterState mState;
};
