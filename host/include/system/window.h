// The window and buffer structures shared by buffer producers (camera, EGL, CPU drawing) and the
// windows that hand buffers out. A window is reference counted through its common header and can be
// held by android::sp. Any thread; the object behind a window says how it may be shared.
#pragma once
#include <stdarg.h>
#include <stdint.h>

#include <android/native_window.h>
#include <system/graphics.h>

#define ANDROID_NATIVE_MAKE_CONSTANT(a, b, c, d) \
    ((uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d))
#define ANDROID_NATIVE_WINDOW_MAGIC ANDROID_NATIVE_MAKE_CONSTANT('_', 'w', 'n', 'd')
#define ANDROID_NATIVE_BUFFER_MAGIC ANDROID_NATIVE_MAKE_CONSTANT('_', 'b', 'f', 'r')

// Reference counting and type check common to windows and buffers.
typedef struct android_native_base_t {
    int magic;
    int version;  // sizeof of the enclosing structure
    void (*incRef)(struct android_native_base_t* base);
    void (*decRef)(struct android_native_base_t* base);
} android_native_base_t;

typedef struct android_native_rect_t {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} android_native_rect_t;

// One buffer handed out by a window. stride is in pixels; format is a HAL pixel format.
struct ANativeWindowBuffer {
    android_native_base_t common;
    int width;
    int height;
    int stride;
    int format;
    uint64_t usage;
    const void* handle;  // the allocator's handle of the pixel memory

    void incStrong(const void*) const { common.incRef(const_cast<android_native_base_t*>(&common)); }
    void decStrong(const void*) const { common.decRef(const_cast<android_native_base_t*>(&common)); }
};
typedef struct ANativeWindowBuffer ANativeWindowBuffer;

// Queries of ANativeWindow::query.
enum {
    NATIVE_WINDOW_WIDTH = 0,
    NATIVE_WINDOW_HEIGHT = 1,
    NATIVE_WINDOW_FORMAT = 2,
    NATIVE_WINDOW_MIN_UNDEQUEUED_BUFFERS = 3,
    NATIVE_WINDOW_QUEUES_TO_WINDOW_COMPOSER = 4,
    NATIVE_WINDOW_CONCRETE_TYPE = 5,
    NATIVE_WINDOW_DEFAULT_WIDTH = 6,
    NATIVE_WINDOW_DEFAULT_HEIGHT = 7,
    NATIVE_WINDOW_TRANSFORM_HINT = 8,
    NATIVE_WINDOW_CONSUMER_RUNNING_BEHIND = 9,
    NATIVE_WINDOW_CONSUMER_USAGE_BITS = 10,
    NATIVE_WINDOW_STICKY_TRANSFORM = 11,
};

// Operations of ANativeWindow::perform, with their variable arguments.
enum {
    NATIVE_WINDOW_SET_USAGE = 0,               // int usage
    NATIVE_WINDOW_CONNECT = 1,                 // unused
    NATIVE_WINDOW_DISCONNECT = 2,              // unused
    NATIVE_WINDOW_SET_CROP = 3,                // const android_native_rect_t*
    NATIVE_WINDOW_SET_BUFFER_COUNT = 4,        // size_t count
    NATIVE_WINDOW_SET_BUFFERS_GEOMETRY = 5,    // int width, int height, int format
    NATIVE_WINDOW_SET_BUFFERS_TRANSFORM = 6,   // int transform
    NATIVE_WINDOW_SET_BUFFERS_TIMESTAMP = 7,   // int64_t nanoseconds, NATIVE_WINDOW_TIMESTAMP_AUTO
    NATIVE_WINDOW_SET_BUFFERS_DIMENSIONS = 8,  // int width, int height (0, 0: the default size)
    NATIVE_WINDOW_SET_BUFFERS_FORMAT = 9,      // int HAL format (0: the default format)
    NATIVE_WINDOW_SET_SCALING_MODE = 10,       // int mode
    NATIVE_WINDOW_LOCK = 11,                   // ANativeWindow_Buffer*, ARect*
    NATIVE_WINDOW_UNLOCK_AND_POST = 12,        // nothing
    NATIVE_WINDOW_API_CONNECT = 13,            // int api
    NATIVE_WINDOW_API_DISCONNECT = 14,         // int api
    NATIVE_WINDOW_SET_BUFFERS_USER_DIMENSIONS = 15,
    NATIVE_WINDOW_SET_POST_TRANSFORM_HINT = 16,
    NATIVE_WINDOW_SET_BUFFERS_STICKY_TRANSFORM = 17,  // int transform
    NATIVE_WINDOW_SET_USAGE64 = 30,                   // uint64_t usage
};

// Producer kinds for NATIVE_WINDOW_API_CONNECT and NATIVE_WINDOW_API_DISCONNECT.
enum {
    NATIVE_WINDOW_API_EGL = 1,
    NATIVE_WINDOW_API_CPU = 2,
    NATIVE_WINDOW_API_MEDIA = 3,
    NATIVE_WINDOW_API_CAMERA = 4,
};

enum {
    NATIVE_WINDOW_FRAMEBUFFER = 0,
    NATIVE_WINDOW_SURFACE = 1,
};

#define NATIVE_WINDOW_TIMESTAMP_AUTO (int64_t(-9223372036854775807LL - 1))

// A window: the producer side of a buffer queue. Every function returns 0 or a negative status;
// once the window's consumer is gone they return NO_INIT (-19). A fence is a descriptor that signals when
// the buffer may be used; -1 is none.
struct ANativeWindow {
    android_native_base_t common;
    uint32_t flags;
    int minSwapInterval;
    int maxSwapInterval;
    float xdpi;
    float ydpi;
    intptr_t oem[4];

    int (*setSwapInterval)(struct ANativeWindow* window, int interval);
    // Hands out a buffer of the window's current size, format and usage for the producer to fill, and in
    // *fenceFd (unless fenceFd is null) the fence to wait for before writing it: the caller owns it.
    int (*dequeueBuffer)(struct ANativeWindow* window, struct ANativeWindowBuffer** buffer, int* fenceFd);
    // Queues a filled buffer as a frame (with the timestamp last set, or the current time). The window
    // owns fenceFd from here, even on failure, and closes it once it has signalled.
    int (*queueBuffer)(struct ANativeWindow* window, struct ANativeWindowBuffer* buffer, int fenceFd);
    // Gives a dequeued buffer back without queueing it; the window owns fenceFd from here, even on failure.
    int (*cancelBuffer)(struct ANativeWindow* window, struct ANativeWindowBuffer* buffer, int fenceFd);
    int (*query)(const struct ANativeWindow* window, int what, int* value);
    int (*perform)(struct ANativeWindow* window, int operation, ...);

    void incStrong(const void*) const { common.incRef(const_cast<android_native_base_t*>(&common)); }
    void decStrong(const void*) const { common.decRef(const_cast<android_native_base_t*>(&common)); }
};

static inline int native_window_set_buffer_count(struct ANativeWindow* window, size_t bufferCount) {
    return window->perform(window, NATIVE_WINDOW_SET_BUFFER_COUNT, bufferCount);
}
static inline int native_window_set_buffers_dimensions(struct ANativeWindow* window, int w, int h) {
    return window->perform(window, NATIVE_WINDOW_SET_BUFFERS_DIMENSIONS, w, h);
}
static inline int native_window_set_buffers_user_dimensions(struct ANativeWindow* window, int w, int h) {
    return window->perform(window, NATIVE_WINDOW_SET_BUFFERS_USER_DIMENSIONS, w, h);
}
static inline int native_window_set_buffers_format(struct ANativeWindow* window, int format) {
    return window->perform(window, NATIVE_WINDOW_SET_BUFFERS_FORMAT, format);
}
static inline int native_window_set_buffers_geometry(struct ANativeWindow* window, int w, int h, int format) {
    return window->perform(window, NATIVE_WINDOW_SET_BUFFERS_GEOMETRY, w, h, format);
}
static inline int native_window_set_usage(struct ANativeWindow* window, uint64_t usage) {
    return window->perform(window, NATIVE_WINDOW_SET_USAGE64, usage);
}
static inline int native_window_api_connect(struct ANativeWindow* window, int api) {
    return window->perform(window, NATIVE_WINDOW_API_CONNECT, api);
}
static inline int native_window_api_disconnect(struct ANativeWindow* window, int api) {
    return window->perform(window, NATIVE_WINDOW_API_DISCONNECT, api);
}
static inline int native_window_set_buffers_timestamp(struct ANativeWindow* window, int64_t timestamp) {
    return window->perform(window, NATIVE_WINDOW_SET_BUFFERS_TIMESTAMP, timestamp);
}
static inline int native_window_set_crop(struct ANativeWindow* window, const android_native_rect_t* crop) {
    return window->perform(window, NATIVE_WINDOW_SET_CROP, crop);
}
static inline int native_window_set_buffers_transform(struct ANativeWindow* window, int transform) {
    return window->perform(window, NATIVE_WINDOW_SET_BUFFERS_TRANSFORM, transform);
}
static inline int native_window_set_buffers_sticky_transform(struct ANativeWindow* window, int transform) {
    return window->perform(window, NATIVE_WINDOW_SET_BUFFERS_STICKY_TRANSFORM, transform);
}
static inline int native_window_set_scaling_mode(struct ANativeWindow* window, int mode) {
    return window->perform(window, NATIVE_WINDOW_SET_SCALING_MODE, mode);
}
