// com.vexlo.host.Camera, Screen and GLContext: what a test or an application uses in place of the
// device's camera, display and GL view.
#define LOG_TAG "vexhost"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include <android_runtime/android_graphics_SurfaceTexture.h>
#include <gui/Surface.h>
#include <log/log.h>
#include <vexhost/CameraFeeder.h>
#include <vexhost/Screen.h>

#include "JavaObjects.h"

namespace vexhost {
jobject newJavaSurface(JNIEnv* env, const android::sp<android::Surface>& surface);
}

namespace {

// An ES 3 context with a pbuffer of its own. Used by one thread at a time.
struct NativeGLContext {
    // The EGL "none" values mark what has not been created; nativeCreate tests for them when it
    // cleans up after a failure.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kIllegalState = "java/lang/IllegalStateException";

}  // namespace

extern "C" {

// --- Camera -------------------------------------------------------------------------------------------

JNIEXPORT jlong JNICALL Java_com_vexlo_host_Camera_nativeCreate(JNIEnv* env, jclass, jobject surfaceTexture) {
    android::sp<android::IGraphicBufferProducer> producer = android::SurfaceTexture_getProducer(env, surfaceTexture);
    if (producer == nullptr) {
        vexhost::throwJava(env, kIllegalArgument, "Camera: the SurfaceTexture is null or released");
        return 0;
    }
    // Java owns the feeder through this handle and must end it with nativeDestroy.
    return vexhost::toJava(new vexhost::CameraFeeder(producer));
}

// Passes one frame to the feeder and returns its status; a failure to reach the array's bytes is
// reported as NO_MEMORY.
JNIEXPORT jint JNICALL Java_com_vexlo_host_Camera_nativePush(JNIEnv* env, jclass, jlong handle, jbyteArray nv21,
                                                             jlong timestampNs) {
    const jsize length = env->GetArrayLength(nv21);
    jbyte* bytes = env->GetByteArrayElements(nv21, nullptr);
    if (bytes == nullptr) return android::NO_MEMORY;
    const android::status_t status = vexhost::fromJava<vexhost::CameraFeeder>(handle)->push(
        reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length), timestampNs);
    // JNI_ABORT releases the elements without copying them back, as the frame was only read. The
    // release follows push, which needs the bytes.
    env->ReleaseByteArrayElements(nv21, bytes, JNI_ABORT);
    return status;
}

JNIEXPORT void JNICALL Java_com_vexlo_host_Camera_nativeDestroy(JNIEnv*, jclass, jlong handle) {
    delete vexhost::fromJava<vexhost::CameraFeeder>(handle);
}

// --- Screen -------------------------------------------------------------------------------------------

JNIEXPORT jlong JNICALL Java_com_vexlo_host_Screen_nativeCreate(JNIEnv*, jclass, jint width, jint height) {
    return vexhost::toJava(new vexhost::Screen(width, height));
}

// The strong reference in window keeps the Surface alive while the Java object is made.
JNIEXPORT jobject JNICALL Java_com_vexlo_host_Screen_nativeSurface(JNIEnv* env, jclass, jlong handle) {
    android::sp<ANativeWindow> window = vexhost::fromJava<vexhost::Screen>(handle)->surface();
    // The screen's window is a Surface over its queue.
    android::sp<android::Surface> surface = static_cast<android::Surface*>(window.get());
    return vexhost::newJavaSurface(env, surface);
}

// The oldest unread frame as RGBA bytes, top row first; its width and height go to size[0] and size[1].
// Null at the time-out or after close.
JNIEXPORT jbyteArray JNICALL Java_com_vexlo_host_Screen_nativeNextFrame(JNIEnv* env, jclass, jlong handle,
                                                                        jlong timeoutMs, jintArray size) {
    vexhost::ScreenFrame frame;
    // A time-out and a closed screen look the same to Java: both give null.
    if (!vexhost::fromJava<vexhost::Screen>(handle)->nextFrame(timeoutMs, &frame)) return nullptr;
    jbyteArray pixels = env->NewByteArray(static_cast<jsize>(frame.rgba.size()));
    // NewByteArray has thrown OutOfMemoryError here, which Java sees when this returns.
    if (pixels == nullptr) return nullptr;
    env->SetByteArrayRegion(pixels, 0, static_cast<jsize>(frame.rgba.size()),
                            reinterpret_cast<const jbyte*>(frame.rgba.data()));
    // The size array is optional. When it is null or has fewer than two elements, the pixels are
    // still returned and the dimensions are not.
    if (size != nullptr && env->GetArrayLength(size) >= 2) {
        const jint dimensions[2] = {frame.width, frame.height};
        env->SetIntArrayRegion(size, 0, 2, dimensions);
    }
    return pixels;
}

// Closes the screen, then frees it; the handle must not be used again, so no thread may still be
// inside nativeNextFrame.
JNIEXPORT void JNICALL Java_com_vexlo_host_Screen_nativeClose(JNIEnv*, jclass, jlong handle) {
    vexhost::Screen* screen = vexhost::fromJava<vexhost::Screen>(handle);
    screen->close();
    delete screen;
}

// --- GLContext ----------------------------------------------------------------------------------------

JNIEXPORT jlong JNICALL Java_com_vexlo_host_GLContext_nativeCreate(JNIEnv* env, jclass, jint width, jint height) {
    // The unique_ptr frees the struct on the early returns, but not EGL objects, which need
    // explicit destroy calls.
    std::unique_ptr<NativeGLContext> gl(new NativeGLContext());
    gl->display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    // Initializing a display that is initialized already has no effect, so several contexts can be
    // created in turn.
    if (gl->display == EGL_NO_DISPLAY || !eglInitialize(gl->display, nullptr, nullptr)) {
        vexhost::throwJava(env, kIllegalState, "GLContext: no EGL display");
        return 0;
    }
    // The colour sizes are minimums, and the surface and renderable types are bits the config must
    // have.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES3_BIT_KHR,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches and then reports a count of 0, so both
    // are tested.
    if (!eglChooseConfig(gl->display, configAttribs, &config, 1, &count) || count < 1) {
        vexhost::throwJava(env, kIllegalState, "GLContext: no ES 3 pbuffer config");
        return 0;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    gl->context = eglCreateContext(gl->display, config, EGL_NO_CONTEXT, contextAttribs);
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    gl->surface = eglCreatePbufferSurface(gl->display, config, surfaceAttribs);
    // Both objects are attempted before the test, so either may exist alone; the one that does is
    // destroyed before throwing.
    if (gl->context == EGL_NO_CONTEXT || gl->surface == EGL_NO_SURFACE) {
        if (gl->context != EGL_NO_CONTEXT) eglDestroyContext(gl->display, gl->context);
        if (gl->surface != EGL_NO_SURFACE) eglDestroySurface(gl->display, gl->surface);
        vexhost::throwJava(env, kIllegalState, "GLContext: cannot create the context");
        return 0;
    }
    // release gives up the unique_ptr's ownership; from here nativeDestroy has to free the struct.
    return vexhost::toJava(gl.release());
}

// Binds the context to the calling thread, with the pbuffer for both drawing and reading. EGL
// refuses a context that is current on another thread.
JNIEXPORT jboolean JNICALL Java_com_vexlo_host_GLContext_nativeMakeCurrent(JNIEnv*, jclass, jlong handle) {
    NativeGLContext* gl = vexhost::fromJava<NativeGLContext>(handle);
    return eglMakeCurrent(gl->display, gl->surface, gl->surface, gl->context) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vexlo_host_GLContext_nativeReleaseCurrent(JNIEnv*, jclass, jlong handle) {
    NativeGLContext* gl = vexhost::fromJava<NativeGLContext>(handle);
    // Unbinds only this context. If the thread has since made another one current, that one stays.
    if (eglGetCurrentContext() == gl->context) {
        eglMakeCurrent(gl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

JNIEXPORT jbyteArray JNICALL Java_com_vexlo_host_GLContext_nativeReadPixels(JNIEnv* env, jclass, jlong handle, jint x,
                                                                            jint y, jint width, jint height) {
    NativeGLContext* gl = vexhost::fromJava<NativeGLContext>(handle);
    // glReadPixels works on whatever context is current, so without this test the pixels could
    // come from another one.
    if (eglGetCurrentContext() != gl->context) {
        vexhost::throwJava(env, kIllegalState, "GLContext.readPixels: the context is not current on this thread");
        return nullptr;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // Rows must be packed without gaps to fit the vector. Under an alignment of 8, a row of 3
    // pixels would take 16 bytes instead of 12 and run past its end. The setting remains in the
    // context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's row 0 is the bottom row; Java callers get the top row first.
    const size_t row = static_cast<size_t>(width) * 4;
    jbyteArray result = env->NewByteArray(static_cast<jsize>(pixels.size()));
    if (result == nullptr) return nullptr;
    // Copies the rows in reverse: with a height of 3, result row 0 comes from GL row 2, row 1 from
    // row 1 and row 2 from row 0.
    for (jint r = 0; r < height; ++r) {
        env->SetByteArrayRegion(result, static_cast<jsize>(row * r), static_cast<jsize>(row),
                                reinterpret_cast<const jbyte*>(pixels.data() + row * (height - 1 - r)));
    }
    return result;
}

JNIEXPORT void JNICALL Java_com_vexlo_host_GLContext_nativeDestroy(JNIEnv*, jclass, jlong handle) {
    NativeGLContext* gl = vexhost::fromJava<NativeGLContext>(handle);
    // EGL puts off destroying a surface or context that is current, so it is unbound first and
    // goes at once.
    if (eglGetCurrentContext() == gl->context) {
        eglMakeCurrent(gl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroySurface(gl->display, gl->surface);
    eglDestroyContext(gl->display, gl->context);
    // The display is not terminated: contexts made here share the default display, and
    // eglTerminate would invalidate the others too.
    delete gl;
}

}  // extern "C"
