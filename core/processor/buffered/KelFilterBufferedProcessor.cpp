// The exported entry points of the offline processor for native callers.
#define LOG_TAG "VEXIMAGING"
#include <veximaging/KelFilterBufferedProcessor.h>

#include <log/log.h>

namespace {
constexpr int kBufferedProcessorVersion = 3;
}

extern "C" {

KelFilterBufferedProcessor* BufferedProcessor_Create() {
    ALOGD("EGL: BufferedProcessor_Create");
    return KelFilterBufferedProcessor::create();
}

void BufferedProcessor_Destroy(KelFilterBufferedProcessor* processor) {
    ALOGD("EGL: BufferedProcessor_Destroy");
    delete processor;
}

int BufferedProcessor_GetVersion() {
    return kBufferedProcessorVersion;
}
}
