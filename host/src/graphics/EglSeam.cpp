// The host's EGL entry points over Mesa's libEGL (see EglSeam.h). Any thread, as EGL itself: the
// seam's own tables are guarded by one mutex; GL work happens only on the calling thread, in its current
// context.
#include "EglSeam.h"

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <libyuv.h>

#include <hardware/gralloc.h>
#include <log/log.h>
#include <system/window.h>
#include <ui/GraphicBuffer.h>
#include <vexhost/TestHooks.h>

#include "BufferLayout.h"
#include "Fences.h"
#include "GlState.h"

#define VEX_EGL_EXPORT extern "C" __attribute__((visibility("default")))

using android::GraphicBuffer;
using android::sp;

namespace vexgfx {
namespace {

constexpr const char* kTag = "vexhost-egl";
constexpr const char* kMesaLibrary = "libEGL.so.1";
constexpr const char* kExtraExtensions = " EGL_ANDROID_image_native_buffer EGL_ANDROID_presentation_time";

// ---------------------------------------------------------------------------------------------------
// Mesa's entry points, resolved once.

// clang-format off
#define VEX_MESA_CORE(X)                                                                                   \
    X(eglGetError) X(eglGetDisplay) X(eglGetPlatformDisplay) X(eglInitialize) X(eglTerminate)              \
    X(eglQueryString) X(eglGetConfigs) X(eglChooseConfig) X(eglGetConfigAttrib) X(eglCreatePbufferSurface) \
    X(eglCreatePbufferFromClientBuffer) X(eglDestroySurface) X(eglQuerySurface) X(eglSurfaceAttrib)        \
    X(eglBindTexImage) X(eglReleaseTexImage) X(eglSwapInterval) X(eglCreateContext) X(eglDestroyContext)   \
    X(eglMakeCurrent) X(eglGetCurrentContext) X(eglGetCurrentSurface) X(eglGetCurrentDisplay)              \
    X(eglQueryContext) X(eglWaitGL) X(eglWaitNative) X(eglSwapBuffers) X(eglBindAPI) X(eglQueryAPI)        \
    X(eglWaitClient) X(eglReleaseThread) X(eglGetProcAddress)

#define VEX_MESA_EXT(X)                                                                                    \
    X(eglCreateImageKHR) X(eglDestroyImageKHR) X(eglCreateSyncKHR) X(eglDestroySyncKHR)                    \
    X(eglClientWaitSyncKHR) X(eglGetSyncAttribKHR) X(eglWaitSyncKHR)
// clang-format on

struct Mesa {
#define VEX_MEMBER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses): a declarator
    VEX_MESA_CORE(VEX_MEMBER)
    VEX_MESA_EXT(VEX_MEMBER)
#undef VEX_MEMBER
    PFNGLEGLIMAGETARGETTEXTURE2DOESPROC imageTargetTexture2D = nullptr;
    PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC imageTargetRenderbuffer = nullptr;
    bool loaded = false;
};

const Mesa& mesa() {
    static const Mesa* const m = [] {
        Mesa* r = new Mesa();  // kept for the process's life: EGL may be called from static destructors
        void* handle = dlopen(kMesaLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            __android_log_print(ANDROID_LOG_FATAL, kTag, "cannot open %s: %s", kMesaLibrary, dlerror());
            return r;
        }
        bool complete = true;
#define VEX_LOAD(name)                                                                    \
    r->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                  \
    if (!r->name) {                                                                       \
        __android_log_print(ANDROID_LOG_FATAL, kTag, "%s lacks %s", kMesaLibrary, #name); \
        complete = false;                                                                 \
    }
        VEX_MESA_CORE(VEX_LOAD)
#undef VEX_LOAD
        if (!complete) return r;
#define VEX_LOAD_EXT(name)                                               \
    r->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (!r->name) r->name = reinterpret_cast<decltype(&::name)>(r->eglGetProcAddress(#name));
        VEX_MESA_EXT(VEX_LOAD_EXT)
#undef VEX_LOAD_EXT
        r->imageTargetTexture2D =
            reinterpret_cast<PFNGLEGLIMAGETARGETTEXTURE2DOESPROC>(r->eglGetProcAddress("glEGLImageTargetTexture2DOES"));
        r->imageTargetRenderbuffer = reinterpret_cast<PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC>(
            r->eglGetProcAddress("glEGLImageTargetRenderbufferStorageOES"));
        r->loaded = true;
        return r;
    }();
    return *m;
}

// ---------------------------------------------------------------------------------------------------
// Errors: the seam's own errors are kept per thread and merged with Mesa's in eglGetError. Each entry
// point clears the seam's error first, so eglGetError reports the last call's outcome.

thread_local EGLint tSeamError = EGL_SUCCESS;

void clearSeamError() {
    tSeamError = EGL_SUCCESS;
}

// Records an error the seam produced itself; Mesa's pending error belongs to an earlier call.
template <typename R>
R fail(EGLint error, R result) {
    if (mesa().loaded) mesa().eglGetError();
    tSeamError = error;
    return result;
}

bool ready() {
    clearSeamError();
    if (mesa().loaded) return true;
    tSeamError = EGL_NOT_INITIALIZED;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// The default display: Mesa's surfaceless display, initialised once for the process.

struct DefaultDisplay {
    std::once_flag once;
    EGLDisplay display = EGL_NO_DISPLAY;
    bool initialized = false;
    EGLint error = EGL_NOT_INITIALIZED;
    EGLint major = 0;
    EGLint minor = 0;
    std::string extensions;
};

DefaultDisplay& defaultDisplay() {
    static DefaultDisplay* d = new DefaultDisplay();
    return *d;
}

EGLDisplay surfacelessDisplay() {
    static const EGLDisplay display =
        mesa().eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return display;
}

bool isDefault(EGLDisplay dpy) {
    return dpy != EGL_NO_DISPLAY && dpy == surfacelessDisplay();
}

// ---------------------------------------------------------------------------------------------------
// Shared state: share groups of contexts, window surfaces, images of graphic buffers.

// Textures of a group of contexts that share objects; deletions wait until one of them is current.
struct ShareGroup {
    int contextCount = 0;
    std::vector<GLuint> pendingDeletes;
};

// A window surface: Mesa's pixel buffer of the window's size, and the window its swaps feed.
struct WindowSurface {
    sp<ANativeWindow> window;
    EGLint width = 0;
    EGLint height = 0;
    std::vector<uint8_t> pixels;  // the last frame read back, bottom row first
    bool bgra = false;            // pixels are B, G, R, A: the surface's own order, which GL reads fastest
    bool orderKnown = false;      // bgra has been asked of GL (once: a surface keeps its format)
};

// An EGL image of a graphic buffer: a 2D texture holding the buffer's pixels as RGBA.
struct NativeImage {
    sp<GraphicBuffer> buffer;
    GLuint texture = 0;
    std::shared_ptr<ShareGroup> group;
    bool renderTarget = false;  // a render buffer was given this image: GL writes the pixels
    bool cpuDirty = false;      // the CPU wrote pixels that the texture does not have yet
    // While a lock that read GL's pixels back lasts: their digest, so that its unlock can tell whether
    // the CPU changed them (a lock for reading and writing that only reads needs no upload).
    bool readBack = false;
    uint64_t readBackDigest = 0;
};

struct State {
    std::mutex lock;
    std::map<EGLContext, std::shared_ptr<ShareGroup>> contexts;
    std::map<EGLSurface, std::shared_ptr<WindowSurface>> windows;
    std::map<EGLImageKHR, std::unique_ptr<NativeImage>> images;
};

State& state() {
    static State* s = new State();
    return *s;
}

// Tests: the task that the next window swap runs (see vexhost::runAtNextSwap).
struct SwapTask {
    std::mutex lock;
    std::function<void()> task;
};
SwapTask& swapTask() {
    static SwapTask* t = new SwapTask();
    return *t;
}

// The share group of the calling thread's current context; null without one. Caller holds the lock.
std::shared_ptr<ShareGroup> currentGroupLocked(State& s) {
    const EGLContext ctx = mesa().eglGetCurrentContext();
    if (ctx == EGL_NO_CONTEXT) return nullptr;
    auto it = s.contexts.find(ctx);
    return it != s.contexts.end() ? it->second : nullptr;
}

// The largest converted copy a thread keeps between conversions: a 1920x1088 frame's fits.
constexpr size_t kKeptConversionBytes = size_t(9) << 20;

// The RGBA copy of a buffer's pixels (rows of them) on their way to or from GL: for a frame, the one the
// thread keeps; for a picture, one of its own that goes with it, so that no thread holds a picture's worth
// for good.
class Conversion {
  public:
    explicit Conversion(const BufferLayout& layout) : Conversion(layout, layout.height) {}
    Conversion(const BufferLayout& layout, int rows) {
        const size_t bytes = static_cast<size_t>(layout.width) * rows * 4;
        if (bytes <= kKeptConversionBytes) {
            thread_local std::vector<uint8_t> kept;
            kept.resize(bytes);
            mData = kept.data();
        } else {
            mOwn.reset(allocatePixels(bytes));
            mData = mOwn.get();
        }
        if (mData == nullptr) ALOGE("EGL: no memory to convert graphic buffer %dx%d", layout.width, layout.height);
    }
    uint8_t* data() const { return mData; }

  private:
    std::unique_ptr<uint8_t, decltype(&free)> mOwn{nullptr, &free};
    uint8_t* mData = nullptr;
};

// Mesa's glClearTexImageEXT where the context has GL_EXT_clear_texture; null otherwise.
using ClearTexImage = void(GL_APIENTRY*)(GLuint texture, GLint level, GLenum format, GLenum type, const void* data);
ClearTexImage clearTexImage() {
    static const ClearTexImage clear = []() -> ClearTexImage {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (extensions == nullptr || strstr(extensions, "GL_EXT_clear_texture") == nullptr) return nullptr;
        return reinterpret_cast<ClearTexImage>(mesa().eglGetProcAddress("glClearTexImageEXT"));
    }();
    return clear;
}

// The RGBA that a buffer of all-zero bytes shows: black and clear for RGBA, the colour of Y = U = V = 0
// for YUV.
void zeroColour(const GraphicBuffer& gb, uint8_t colour[4]) {
    const BufferLayout tiny = describeLayout(gb.getPixelFormat(), gb.getUsage(), 2, 2);
    std::vector<uint8_t> zeros(tiny.totalBytes, 0);
    uint8_t rgba[2 * 2 * 4] = {};
    toRgba(tiny, zeros.data(), rgba);
    memcpy(colour, rgba, 4);
}

// RGBA rows whose padding is a whole number of pixels go to and from GL as they lie in memory.
bool directRgba(const BufferLayout& layout) {
    return layout.kind == PixelLayout::kRgba && layout.lumaStride % 4 == 0;
}

// Puts the buffer's pixels into the image's texture, in the current context. A buffer that nobody has
// written yet is all zeros: its texture is cleared to what zeros show rather than converted and uploaded,
// and a fresh texture (just given its storage) needs nothing where zeros show as zeros: llvmpipe makes
// every new texture zero.
void uploadLocked(NativeImage& image, bool freshTexture = false) {
    GraphicBuffer& gb = *image.buffer;
    const BufferLayout layout = layoutOf(gb);
    image.cpuDirty = false;
    if (GraphicBufferAccess::untouched(gb) && clearTexImage() != nullptr) {
        uint8_t colour[4];
        zeroColour(gb, colour);
        static constexpr uint8_t kZeros[4] = {};
        if (freshTexture && memcmp(colour, kZeros, sizeof(kZeros)) == 0) return;
        clearTexImage()(image.texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, colour);
        return;
    }
    UploadStateGuard guard;
    glBindTexture(GL_TEXTURE_2D, image.texture);
    if (directRgba(layout)) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(layout.lumaStride / 4));
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, layout.width, layout.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        GraphicBufferAccess::pixels(gb));
        return;
    }
    // Converted and uploaded a band of rows at a time, in the copy the thread keeps: a picture needs no
    // converted copy of its own.
    const size_t rowBytes = static_cast<size_t>(layout.width) * 4;
    const int band = std::max(2, std::min(layout.height + 1, static_cast<int>(kKeptConversionBytes / rowBytes)) & ~1);
    const Conversion rgba(layout, band);
    if (rgba.data() == nullptr) return;
    for (int row = 0; row < layout.height; row += band) {
        const int rows = std::min(band, layout.height - row);
        toRgbaRows(layout, GraphicBufferAccess::pixels(gb), row, rows, rgba.data());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, layout.width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
}

// A digest of the rows that GL and the CPU share (padding left out), at the speed of memory.
uint64_t digestOf(const BufferLayout& layout, const uint8_t* pixels) {
    const size_t rowBytes = static_cast<size_t>(layout.width) * 4;
    uint64_t digest = 0x9E3779B97F4A7C15ull;
    for (int y = 0; y < layout.height; ++y) {
        const uint8_t* row = pixels + y * layout.lumaStride;
        uint64_t lanes[4] = {digest, digest ^ 1, digest ^ 2, digest ^ 3};
        size_t i = 0;
        for (; i + 32 <= rowBytes; i += 32) {
            for (int k = 0; k < 4; ++k) {
                uint64_t word;
                memcpy(&word, row + i + 8 * static_cast<size_t>(k), sizeof(word));
                lanes[k] = (lanes[k] ^ word) * 0x100000001B3ull + (lanes[k] >> 29);
            }
        }
        for (; i < rowBytes; ++i) lanes[0] = (lanes[0] ^ row[i]) * 0x100000001B3ull;
        digest = lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
    }
    return digest;
}

// Brings what GL rendered into the image's texture back into the buffer's memory.
void readBackLocked(NativeImage& image, uint8_t* pixels) {
    const BufferLayout layout = layoutOf(*image.buffer);
    const bool direct = directRgba(layout);
    std::unique_ptr<Conversion> rgba(direct ? nullptr : new Conversion(layout));
    if (rgba != nullptr && rgba->data() == nullptr) return;
    {
        ReadbackStateGuard guard;
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image.texture, 0);
        const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            if (direct) glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(layout.lumaStride / 4));
            glReadPixels(0, 0, layout.width, layout.height, GL_RGBA, GL_UNSIGNED_BYTE, direct ? pixels : rgba->data());
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        if (!complete) {
            ALOGE("EGL: cannot read back graphic buffer %dx%d", layout.width, layout.height);
            return;
        }
    }
    if (!direct) fromRgba(layout, rgba->data(), pixels);
    GraphicBufferAccess::markWritten(*image.buffer);
    // Under a lock that may also write, its unlock compares the pixels with what was read.
    if (direct && (GraphicBufferAccess::lockUsage(*image.buffer) & GRALLOC_USAGE_SW_WRITE_MASK) != 0) {
        image.readBack = true;
        image.readBackDigest = digestOf(layout, pixels);
    }
}

// Work that waited for a context of the group to be current: deletions, then uploads of CPU writes.
void catchUpLocked(State& s, const std::shared_ptr<ShareGroup>& group) {
    if (!group) return;
    if (!group->pendingDeletes.empty()) {
        glDeleteTextures(static_cast<GLsizei>(group->pendingDeletes.size()), group->pendingDeletes.data());
        group->pendingDeletes.clear();
    }
    for (auto& entry : s.images) {
        if (entry.second->group == group && entry.second->cpuDirty) uploadLocked(*entry.second);
    }
}

NativeImage* nativeImageLocked(State& s, EGLImageKHR image) {
    auto it = s.images.find(image);
    return it != s.images.end() ? it->second.get() : nullptr;
}

std::shared_ptr<WindowSurface> windowSurface(EGLSurface surface) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    auto it = s.windows.find(surface);
    return it != s.windows.end() ? it->second : nullptr;
}

// One row of a frame read from GL as RGBA.
void copyRow(const WindowSurface& ws, const uint8_t* row, int width, uint8_t* rgba) {
    if (ws.bgra) {
        libyuv::ARGBToABGR(row, 0, rgba, 0, width, 1);
    } else {
        memcpy(rgba, row, static_cast<size_t>(width) * 4);
    }
}

// Copies a frame read from GL (bottom row first, w x h) into a window buffer, top row first.
void writeFrame(const WindowSurface& ws, GraphicBuffer& gb, uint8_t* pixels) {
    const BufferLayout layout = layoutOf(gb);
    const int w = std::min(layout.width, ws.width);
    const int h = std::min(layout.height, ws.height);
    const size_t srcPitch = static_cast<size_t>(ws.width) * 4;
    if (layout.kind == PixelLayout::kRgba) {
        for (int y = 0; y < layout.height; ++y) {
            uint8_t* dst = pixels + y * layout.lumaStride;
            if (y < h) {
                copyRow(ws, ws.pixels.data() + (ws.height - 1 - y) * srcPitch, w, dst);
                memset(dst + static_cast<size_t>(w) * 4, 0, static_cast<size_t>(layout.width - w) * 4);
            } else {
                memset(dst, 0, static_cast<size_t>(layout.width) * 4);
            }
        }
        return;
    }
    std::vector<uint8_t> packed(static_cast<size_t>(layout.width) * layout.height * 4, 0);
    for (int y = 0; y < h; ++y) {
        copyRow(ws, ws.pixels.data() + (ws.height - 1 - y) * srcPitch, w,
                packed.data() + static_cast<size_t>(y) * layout.width * 4);
    }
    fromRgba(layout, packed.data(), pixels);
}

// Runs and drops the tests' swap task, outside every lock of the seam.
void runSwapTask() {
    std::function<void()> task;
    {
        std::lock_guard<std::mutex> l(swapTask().lock);
        task.swap(swapTask().task);
    }
    if (task) task();
}

}  // namespace

void seamBeforeCpuRead(GraphicBuffer& buffer, uint8_t* pixels) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    std::shared_ptr<ShareGroup> group;
    for (auto& entry : s.images) {
        NativeImage& image = *entry.second;
        if (image.buffer.get() != &buffer || !image.renderTarget || image.cpuDirty) continue;
        if (!group) group = currentGroupLocked(s);
        if (group && image.group == group) {
            readBackLocked(image, pixels);
            return;
        }
    }
}

void seamAfterCpuWrite(GraphicBuffer& buffer) {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    std::shared_ptr<ShareGroup> group;
    bool looked = false;
    for (auto& entry : s.images) {
        NativeImage& image = *entry.second;
        if (image.buffer.get() != &buffer) continue;
        if (!looked) {
            group = currentGroupLocked(s);
            looked = true;
        }
        const bool unchanged =
            image.readBack && digestOf(layoutOf(buffer), GraphicBufferAccess::pixels(buffer)) == image.readBackDigest;
        image.readBack = false;
        if (unchanged) continue;  // the texture holds these pixels already
        if (group && image.group == group) {
            uploadLocked(image);
        } else {
            image.cpuDirty = true;
        }
    }
}

}  // namespace vexgfx

using namespace vexgfx;

// -------------------------------------------------------------------------------------------------------
// Displays

VEX_EGL_EXPORT EGLint eglGetError(void) {
    const EGLint own = tSeamError;
    tSeamError = EGL_SUCCESS;
    if (!mesa().loaded) return own != EGL_SUCCESS ? own : EGL_NOT_INITIALIZED;
    const EGLint theirs = mesa().eglGetError();
    return own != EGL_SUCCESS ? own : theirs;
}

VEX_EGL_EXPORT EGLDisplay eglGetDisplay(EGLNativeDisplayType displayId) {
    if (!ready()) return EGL_NO_DISPLAY;
    if (displayId != EGL_DEFAULT_DISPLAY) return fail(EGL_BAD_PARAMETER, EGL_NO_DISPLAY);
    return surfacelessDisplay();
}

VEX_EGL_EXPORT EGLDisplay eglGetPlatformDisplay(EGLenum platform, void* nativeDisplay, const EGLAttrib* attribs) {
    if (!ready()) return EGL_NO_DISPLAY;
    return mesa().eglGetPlatformDisplay(platform, nativeDisplay, attribs);
}

VEX_EGL_EXPORT EGLBoolean eglInitialize(EGLDisplay dpy, EGLint* major, EGLint* minor) {
    if (!ready()) return EGL_FALSE;
    if (!isDefault(dpy)) return mesa().eglInitialize(dpy, major, minor);
    DefaultDisplay& d = defaultDisplay();
    std::call_once(d.once, [&] {
        if (mesa().eglInitialize(dpy, &d.major, &d.minor) == EGL_TRUE) {
            d.initialized = true;
            d.display = dpy;
            const char* ext = mesa().eglQueryString(dpy, EGL_EXTENSIONS);
            d.extensions = std::string(ext ? ext : "") + kExtraExtensions;
        } else {
            d.error = mesa().eglGetError();
            ALOGE("EGL: the surfaceless display does not initialise (0x%04x)", d.error);
        }
    });
    if (!d.initialized) return fail(d.error, EGL_FALSE);
    if (major) *major = d.major;
    if (minor) *minor = d.minor;
    return EGL_TRUE;
}

// The default display stays initialised: other contexts of the process still use it.
VEX_EGL_EXPORT EGLBoolean eglTerminate(EGLDisplay dpy) {
    if (!ready()) return EGL_FALSE;
    if (isDefault(dpy)) return EGL_TRUE;
    return mesa().eglTerminate(dpy);
}

VEX_EGL_EXPORT const char* eglQueryString(EGLDisplay dpy, EGLint name) {
    if (!ready()) return nullptr;
    if (name == EGL_EXTENSIONS && isDefault(dpy) && defaultDisplay().initialized) {
        return defaultDisplay().extensions.c_str();
    }
    return mesa().eglQueryString(dpy, name);
}

// -------------------------------------------------------------------------------------------------------
// Configurations: no configuration has the window bit here; windows are pixel buffers.

VEX_EGL_EXPORT EGLBoolean eglGetConfigs(EGLDisplay dpy, EGLConfig* configs, EGLint size, EGLint* count) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglGetConfigs(dpy, configs, size, count);
}

VEX_EGL_EXPORT EGLBoolean eglChooseConfig(EGLDisplay dpy, const EGLint* attribs, EGLConfig* configs, EGLint size,
                                          EGLint* count) {
    if (!ready()) return EGL_FALSE;
    std::vector<EGLint> request;
    bool hasSurfaceType = false;
    for (const EGLint* a = attribs; a && a[0] != EGL_NONE; a += 2) {
        EGLint value = a[1];
        if (a[0] == EGL_SURFACE_TYPE) {
            hasSurfaceType = true;
            if (value != EGL_DONT_CARE && (value & EGL_WINDOW_BIT)) value = (value & ~EGL_WINDOW_BIT) | EGL_PBUFFER_BIT;
        }
        request.push_back(a[0]);
        request.push_back(value);
    }
    if (!hasSurfaceType) {  // the default asks for windows
        request.push_back(EGL_SURFACE_TYPE);
        request.push_back(EGL_PBUFFER_BIT);
    }
    request.push_back(EGL_NONE);
    EGLint found = 0;
    const EGLBoolean ok = mesa().eglChooseConfig(dpy, request.data(), configs, size, &found);
    if (count) *count = found;
    if (ok == EGL_TRUE && found == 0) {
        ALOGW("EGL: no configuration matches the request");
    }
    return ok;
}

VEX_EGL_EXPORT EGLBoolean eglGetConfigAttrib(EGLDisplay dpy, EGLConfig config, EGLint attribute, EGLint* value) {
    if (!ready()) return EGL_FALSE;
    const EGLBoolean ok = mesa().eglGetConfigAttrib(dpy, config, attribute, value);
    if (ok == EGL_TRUE && attribute == EGL_SURFACE_TYPE && value && (*value & EGL_PBUFFER_BIT)) {
        *value |= EGL_WINDOW_BIT;  // every pixel-buffer configuration serves windows here
    }
    return ok;
}

// -------------------------------------------------------------------------------------------------------
// Contexts

VEX_EGL_EXPORT EGLContext eglCreateContext(EGLDisplay dpy, EGLConfig config, EGLContext share, const EGLint* attribs) {
    if (!ready()) return EGL_NO_CONTEXT;
    const EGLContext ctx = mesa().eglCreateContext(dpy, config, share, attribs);
    if (ctx != EGL_NO_CONTEXT) {
        State& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        std::shared_ptr<ShareGroup> group;
        auto it = share != EGL_NO_CONTEXT ? s.contexts.find(share) : s.contexts.end();
        group = it != s.contexts.end() ? it->second : std::make_shared<ShareGroup>();
        group->contextCount++;
        s.contexts[ctx] = group;
    }
    return ctx;
}

VEX_EGL_EXPORT EGLBoolean eglDestroyContext(EGLDisplay dpy, EGLContext ctx) {
    if (!ready()) return EGL_FALSE;
    const EGLBoolean ok = mesa().eglDestroyContext(dpy, ctx);
    if (ok == EGL_TRUE) {
        State& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        auto it = s.contexts.find(ctx);
        if (it != s.contexts.end()) {
            it->second->contextCount--;
            s.contexts.erase(it);
        }
    }
    return ok;
}

VEX_EGL_EXPORT EGLBoolean eglMakeCurrent(EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx) {
    if (!ready()) return EGL_FALSE;
    const EGLBoolean ok = mesa().eglMakeCurrent(dpy, draw, read, ctx);
    if (ok == EGL_TRUE && ctx != EGL_NO_CONTEXT) {
        State& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        catchUpLocked(s, currentGroupLocked(s));
    }
    return ok;
}

VEX_EGL_EXPORT EGLContext eglGetCurrentContext(void) {
    if (!ready()) return EGL_NO_CONTEXT;
    return mesa().eglGetCurrentContext();
}

VEX_EGL_EXPORT EGLDisplay eglGetCurrentDisplay(void) {
    if (!ready()) return EGL_NO_DISPLAY;
    return mesa().eglGetCurrentDisplay();
}

VEX_EGL_EXPORT EGLSurface eglGetCurrentSurface(EGLint which) {
    if (!ready()) return EGL_NO_SURFACE;
    return mesa().eglGetCurrentSurface(which);
}

VEX_EGL_EXPORT EGLBoolean eglQueryContext(EGLDisplay dpy, EGLContext ctx, EGLint attribute, EGLint* value) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglQueryContext(dpy, ctx, attribute, value);
}

VEX_EGL_EXPORT EGLBoolean eglBindAPI(EGLenum api) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglBindAPI(api);
}

VEX_EGL_EXPORT EGLenum eglQueryAPI(void) {
    if (!ready()) return EGL_NONE;
    return mesa().eglQueryAPI();
}

VEX_EGL_EXPORT EGLBoolean eglReleaseThread(void) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglReleaseThread();
}

VEX_EGL_EXPORT EGLBoolean eglWaitClient(void) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglWaitClient();
}

VEX_EGL_EXPORT EGLBoolean eglWaitGL(void) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglWaitGL();
}

VEX_EGL_EXPORT EGLBoolean eglWaitNative(EGLint engine) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglWaitNative(engine);
}

// -------------------------------------------------------------------------------------------------------
// Surfaces

VEX_EGL_EXPORT EGLSurface eglCreatePbufferSurface(EGLDisplay dpy, EGLConfig config, const EGLint* attribs) {
    if (!ready()) return EGL_NO_SURFACE;
    return mesa().eglCreatePbufferSurface(dpy, config, attribs);
}

VEX_EGL_EXPORT EGLSurface eglCreatePbufferFromClientBuffer(EGLDisplay dpy, EGLenum type, EGLClientBuffer buffer,
                                                           EGLConfig config, const EGLint* attribs) {
    if (!ready()) return EGL_NO_SURFACE;
    return mesa().eglCreatePbufferFromClientBuffer(dpy, type, buffer, config, attribs);
}

VEX_EGL_EXPORT EGLSurface eglCreatePixmapSurface(EGLDisplay, EGLConfig, EGLNativePixmapType, const EGLint*) {
    if (!ready()) return EGL_NO_SURFACE;
    return fail(EGL_BAD_NATIVE_PIXMAP, EGL_NO_SURFACE);
}

// A pixel buffer of the window's size; the window is connected as the EGL producer and gets RGBA buffers.
VEX_EGL_EXPORT EGLSurface eglCreateWindowSurface(EGLDisplay dpy, EGLConfig config, EGLNativeWindowType win,
                                                 const EGLint* attribs) {
    if (!ready()) return EGL_NO_SURFACE;
    ANativeWindow* window = reinterpret_cast<ANativeWindow*>(win);
    if (!window || window->common.magic != static_cast<int>(ANDROID_NATIVE_WINDOW_MAGIC)) {
        return fail(EGL_BAD_NATIVE_WINDOW, EGL_NO_SURFACE);
    }
    int w = 0, h = 0;
    const int qw = window->query(window, NATIVE_WINDOW_WIDTH, &w);
    const int qh = window->query(window, NATIVE_WINDOW_HEIGHT, &h);
    if (qw == android::NO_INIT || qh == android::NO_INIT) return fail(EGL_BAD_ALLOC, EGL_NO_SURFACE);
    if (qw != 0 || qh != 0 || w <= 0 || h <= 0) return fail(EGL_BAD_NATIVE_WINDOW, EGL_NO_SURFACE);
    if (native_window_api_connect(window, NATIVE_WINDOW_API_EGL) != 0) {
        ALOGE("EGL: the window already has a producer");
        return fail(EGL_BAD_ALLOC, EGL_NO_SURFACE);
    }
    native_window_set_buffers_format(window, HAL_PIXEL_FORMAT_RGBA_8888);
    native_window_set_usage(window, GRALLOC_USAGE_HW_RENDER | GRALLOC_USAGE_HW_TEXTURE);
    const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    const EGLSurface pbuffer = mesa().eglCreatePbufferSurface(dpy, config, size);
    if (pbuffer == EGL_NO_SURFACE) {
        const EGLint error = mesa().eglGetError();
        native_window_api_disconnect(window, NATIVE_WINDOW_API_EGL);
        return fail(error, EGL_NO_SURFACE);
    }
    auto ws = std::make_shared<WindowSurface>();
    ws->window = window;
    ws->width = w;
    ws->height = h;
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.windows[pbuffer] = ws;
    return pbuffer;
}

VEX_EGL_EXPORT EGLBoolean eglDestroySurface(EGLDisplay dpy, EGLSurface surface) {
    if (!ready()) return EGL_FALSE;
    std::shared_ptr<WindowSurface> ws;
    {
        State& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        auto it = s.windows.find(surface);
        if (it != s.windows.end()) {
            ws = it->second;
            s.windows.erase(it);
        }
    }
    const EGLBoolean ok = mesa().eglDestroySurface(dpy, surface);
    if (ws) native_window_api_disconnect(ws->window.get(), NATIVE_WINDOW_API_EGL);
    return ok;
}

VEX_EGL_EXPORT EGLBoolean eglQuerySurface(EGLDisplay dpy, EGLSurface surface, EGLint attribute, EGLint* value) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglQuerySurface(dpy, surface, attribute, value);
}

VEX_EGL_EXPORT EGLBoolean eglSurfaceAttrib(EGLDisplay dpy, EGLSurface surface, EGLint attribute, EGLint value) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglSurfaceAttrib(dpy, surface, attribute, value);
}

VEX_EGL_EXPORT EGLBoolean eglBindTexImage(EGLDisplay dpy, EGLSurface surface, EGLint buffer) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglBindTexImage(dpy, surface, buffer);
}

VEX_EGL_EXPORT EGLBoolean eglReleaseTexImage(EGLDisplay dpy, EGLSurface surface, EGLint buffer) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglReleaseTexImage(dpy, surface, buffer);
}

VEX_EGL_EXPORT EGLBoolean eglCopyBuffers(EGLDisplay, EGLSurface, EGLNativePixmapType) {
    if (!ready()) return EGL_FALSE;
    return fail(EGL_BAD_NATIVE_PIXMAP, EGL_FALSE);
}

VEX_EGL_EXPORT EGLBoolean eglSwapInterval(EGLDisplay dpy, EGLint interval) {
    if (!ready()) return EGL_FALSE;
    return mesa().eglSwapInterval(dpy, interval);
}

// A window surface's swap reads the frame back (the surface must be current) and queues it into the
// window; EGL_BAD_ALLOC once the window's consumer is gone.
VEX_EGL_EXPORT EGLBoolean eglSwapBuffers(EGLDisplay dpy, EGLSurface surface) {
    if (!ready()) return EGL_FALSE;
    std::shared_ptr<WindowSurface> ws = windowSurface(surface);
    if (!ws) return mesa().eglSwapBuffers(dpy, surface);
    if (mesa().eglGetCurrentSurface(EGL_DRAW) != surface) return fail(EGL_BAD_SURFACE, EGL_FALSE);
    runSwapTask();
    ANativeWindow* window = ws->window.get();
    int probe = 0;
    if (window->query(window, NATIVE_WINDOW_WIDTH, &probe) == android::NO_INIT) return fail(EGL_BAD_ALLOC, EGL_FALSE);
    ws->pixels.resize(static_cast<size_t>(ws->width) * ws->height * 4);
    {
        ReadbackStateGuard guard;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Mesa's surfaces are B, G, R, A: read in that order when offered, and swap the bytes on the copy.
        if (!ws->orderKnown) {
            GLint format = GL_RGBA;
            GLint type = GL_UNSIGNED_BYTE;
            glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
            glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
            ws->bgra = format == GL_BGRA_EXT && type == GL_UNSIGNED_BYTE;
            ws->orderKnown = true;
        }
        glReadPixels(0, 0, ws->width, ws->height, ws->bgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE,
                     ws->pixels.data());
    }
    ANativeWindowBuffer* nb = nullptr;
    int fence = -1;
    const int dequeued = window->dequeueBuffer(window, &nb, &fence);
    if (dequeued != 0) return fail(dequeued == android::NO_INIT ? EGL_BAD_ALLOC : EGL_BAD_NATIVE_WINDOW, EGL_FALSE);
    waitAndCloseFence(fence);
    sp<GraphicBuffer> gb = GraphicBuffer::from(nb);
    void* pixels = nullptr;
    if (!gb || gb->lock(GRALLOC_USAGE_SW_WRITE_OFTEN, &pixels) != android::OK) {
        window->cancelBuffer(window, nb, -1);
        return fail(EGL_BAD_NATIVE_WINDOW, EGL_FALSE);
    }
    writeFrame(*ws, *gb, static_cast<uint8_t*>(pixels));
    gb->unlock();
    const int queued = window->queueBuffer(window, nb, -1);
    if (queued != 0) return fail(queued == android::NO_INIT ? EGL_BAD_ALLOC : EGL_BAD_NATIVE_WINDOW, EGL_FALSE);
    return EGL_TRUE;
}

VEX_EGL_EXPORT EGLBoolean eglPresentationTimeANDROID(EGLDisplay dpy, EGLSurface surface, EGLnsecsANDROID time) {
    if (!ready()) return EGL_FALSE;
    std::shared_ptr<WindowSurface> ws = windowSurface(surface);
    if (!ws) return fail(EGL_BAD_SURFACE, EGL_FALSE);
    const int status = native_window_set_buffers_timestamp(ws->window.get(), time);
    if (status != 0) return fail(status == android::NO_INIT ? EGL_BAD_ALLOC : EGL_BAD_SURFACE, EGL_FALSE);
    return EGL_TRUE;
}

// -------------------------------------------------------------------------------------------------------
// Images and fences

// EGL_NATIVE_BUFFER_ANDROID: a 2D texture of the current context holding the graphic buffer's pixels as
// RGBA, wrapped in a Mesa image. Needs a current context (EGL_BAD_CONTEXT otherwise).
VEX_EGL_EXPORT EGLImageKHR eglCreateImageKHR(EGLDisplay dpy, EGLContext ctx, EGLenum target, EGLClientBuffer buffer,
                                             const EGLint* attribs) {
    if (!ready()) return EGL_NO_IMAGE_KHR;
    if (!mesa().eglCreateImageKHR) return fail(EGL_BAD_PARAMETER, EGL_NO_IMAGE_KHR);
    if (target != EGL_NATIVE_BUFFER_ANDROID) return mesa().eglCreateImageKHR(dpy, ctx, target, buffer, attribs);
    if (!isDefault(dpy)) return fail(EGL_BAD_DISPLAY, EGL_NO_IMAGE_KHR);
    if (ctx != EGL_NO_CONTEXT) return fail(EGL_BAD_CONTEXT, EGL_NO_IMAGE_KHR);
    sp<GraphicBuffer> gb = GraphicBuffer::from(static_cast<ANativeWindowBuffer*>(buffer));
    if (!gb || gb->initCheck() != android::OK) return fail(EGL_BAD_PARAMETER, EGL_NO_IMAGE_KHR);
    const EGLContext current = mesa().eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT) {
        ALOGE("EGL: an image of a graphic buffer needs a current context");
        return fail(EGL_BAD_CONTEXT, EGL_NO_IMAGE_KHR);
    }
    std::vector<EGLint> request = {EGL_GL_TEXTURE_LEVEL_KHR, 0};
    for (const EGLint* a = attribs; a && a[0] != EGL_NONE; a += 2) {
        if (a[0] != EGL_IMAGE_PRESERVED_KHR) return fail(EGL_BAD_PARAMETER, EGL_NO_IMAGE_KHR);
        request.push_back(a[0]);
        request.push_back(a[1]);
    }
    request.push_back(EGL_NONE);

    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    auto image = std::make_unique<NativeImage>();
    image->buffer = gb;
    image->group = currentGroupLocked(s);
    const BufferLayout layout = layoutOf(*gb);
    {
        UploadStateGuard guard;
        glGenTextures(1, &image->texture);
        glBindTexture(GL_TEXTURE_2D, image->texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, layout.width, layout.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    uploadLocked(*image, true);
    const EGLImageKHR made = mesa().eglCreateImageKHR(
        dpy, current, EGL_GL_TEXTURE_2D_KHR, reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(image->texture)),
        request.data());
    if (made == EGL_NO_IMAGE_KHR) {
        const EGLint error = mesa().eglGetError();
        glDeleteTextures(1, &image->texture);
        return fail(error, EGL_NO_IMAGE_KHR);
    }
    s.images[made] = std::move(image);
    return made;
}

VEX_EGL_EXPORT EGLBoolean eglDestroyImageKHR(EGLDisplay dpy, EGLImageKHR image) {
    if (!ready()) return EGL_FALSE;
    if (!mesa().eglDestroyImageKHR) return fail(EGL_BAD_PARAMETER, EGL_FALSE);
    std::unique_ptr<NativeImage> own;
    {
        State& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        auto it = s.images.find(image);
        if (it != s.images.end()) {
            own = std::move(it->second);
            s.images.erase(it);
            if (own->group && own->group == currentGroupLocked(s)) {
                glDeleteTextures(1, &own->texture);
            } else if (own->group) {
                own->group->pendingDeletes.push_back(own->texture);
            }
        }
    }
    return mesa().eglDestroyImageKHR(dpy, image);
}

VEX_EGL_EXPORT EGLSyncKHR eglCreateSyncKHR(EGLDisplay dpy, EGLenum type, const EGLint* attribs) {
    if (!ready()) return EGL_NO_SYNC_KHR;
    if (!mesa().eglCreateSyncKHR) return fail(EGL_BAD_PARAMETER, EGL_NO_SYNC_KHR);
    return mesa().eglCreateSyncKHR(dpy, type, attribs);
}

VEX_EGL_EXPORT EGLBoolean eglDestroySyncKHR(EGLDisplay dpy, EGLSyncKHR sync) {
    if (!ready()) return EGL_FALSE;
    if (!mesa().eglDestroySyncKHR) return fail(EGL_BAD_PARAMETER, EGL_FALSE);
    return mesa().eglDestroySyncKHR(dpy, sync);
}

VEX_EGL_EXPORT EGLint eglClientWaitSyncKHR(EGLDisplay dpy, EGLSyncKHR sync, EGLint flags, EGLTimeKHR timeout) {
    if (!ready()) return EGL_FALSE;
    if (!mesa().eglClientWaitSyncKHR) return fail(EGL_BAD_PARAMETER, EGL_FALSE);
    return mesa().eglClientWaitSyncKHR(dpy, sync, flags, timeout);
}

VEX_EGL_EXPORT EGLBoolean eglGetSyncAttribKHR(EGLDisplay dpy, EGLSyncKHR sync, EGLint attribute, EGLint* value) {
    if (!ready()) return EGL_FALSE;
    if (!mesa().eglGetSyncAttribKHR) return fail(EGL_BAD_PARAMETER, EGL_FALSE);
    return mesa().eglGetSyncAttribKHR(dpy, sync, attribute, value);
}

VEX_EGL_EXPORT EGLint eglWaitSyncKHR(EGLDisplay dpy, EGLSyncKHR sync, EGLint flags) {
    if (!ready()) return EGL_FALSE;
    if (!mesa().eglWaitSyncKHR) return fail(EGL_BAD_PARAMETER, EGL_FALSE);
    return mesa().eglWaitSyncKHR(dpy, sync, flags);
}

VEX_EGL_EXPORT void glEGLImageTargetTexture2DOES(GLenum target, GLeglImageOES image) {
    {
        State& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        NativeImage* own = nativeImageLocked(s, image);
        if (own && own->cpuDirty && own->group && own->group == currentGroupLocked(s)) uploadLocked(*own);
    }
    if (mesa().imageTargetTexture2D) mesa().imageTargetTexture2D(target, image);
}

// A render buffer over an image of a graphic buffer makes GL the writer of the buffer's pixels: a CPU
// read lock then reads them back.
VEX_EGL_EXPORT void glEGLImageTargetRenderbufferStorageOES(GLenum target, GLeglImageOES image) {
    {
        State& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        NativeImage* own = nativeImageLocked(s, image);
        if (own) own->renderTarget = true;
    }
    if (mesa().imageTargetRenderbuffer) mesa().imageTargetRenderbuffer(target, image);
}

// -------------------------------------------------------------------------------------------------------
// Look-ups: the seam's own functions for the names it defines, Mesa's for the rest.

VEX_EGL_EXPORT __eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* name) {
    if (!ready() || !name) return nullptr;
    using Fn = __eglMustCastToProperFunctionPointerType;
    static const std::map<std::string, Fn> kOwn = {
        {"eglCreateImageKHR", reinterpret_cast<Fn>(&eglCreateImageKHR)},
        {"eglDestroyImageKHR", reinterpret_cast<Fn>(&eglDestroyImageKHR)},
        {"eglCreateSyncKHR", reinterpret_cast<Fn>(&eglCreateSyncKHR)},
        {"eglDestroySyncKHR", reinterpret_cast<Fn>(&eglDestroySyncKHR)},
        {"eglClientWaitSyncKHR", reinterpret_cast<Fn>(&eglClientWaitSyncKHR)},
        {"eglGetSyncAttribKHR", reinterpret_cast<Fn>(&eglGetSyncAttribKHR)},
        {"eglWaitSyncKHR", reinterpret_cast<Fn>(&eglWaitSyncKHR)},
        {"eglPresentationTimeANDROID", reinterpret_cast<Fn>(&eglPresentationTimeANDROID)},
        {"eglGetPlatformDisplay", reinterpret_cast<Fn>(&eglGetPlatformDisplay)},
        {"glEGLImageTargetTexture2DOES", reinterpret_cast<Fn>(&glEGLImageTargetTexture2DOES)},
        {"glEGLImageTargetRenderbufferStorageOES", reinterpret_cast<Fn>(&glEGLImageTargetRenderbufferStorageOES)},
    };
    auto it = kOwn.find(name);
    if (it != kOwn.end()) return it->second;
    return mesa().eglGetProcAddress(name);
}

// -------------------------------------------------------------------------------------------------------
// Test hooks (vexhost/TestHooks.h)

namespace vexhost {

EglObjectCounts liveEglObjects() {
    State& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    return {static_cast<int>(s.contexts.size()), static_cast<int>(s.windows.size()), static_cast<int>(s.images.size())};
}

void runAtNextSwap(std::function<void()> task) {
    std::lock_guard<std::mutex> l(swapTask().lock);
    swapTask().task = std::move(task);
}

}  // namespace vexhost
