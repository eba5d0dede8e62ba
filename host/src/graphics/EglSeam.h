// The host's EGL: the engine calls the standard EGL entry points, which libvexhost defines and forwards
// to Mesa (EglSeam.cpp is the only file that knows Mesa's EGL). What Mesa lacks on this machine is made here:
// - the default display is Mesa's surfaceless display, initialised once and never terminated;
// - a window surface is a pixel buffer of the window's size whose swap reads the pixels back and queues
//   them into the window as a frame (top row first, RGBA);
// - an EGL image of a graphic buffer (EGL_NATIVE_BUFFER_ANDROID) is a 2D texture holding the buffer's
//   pixels as RGBA, wrapped in a Mesa image; CPU writes and GL renders are carried across at unlock and
//   at a read lock while a context that shares the texture is current.
// This header is what the rest of the host's graphics code needs of the seam.
#pragma once
#include <stdint.h>

namespace android {
class GraphicBuffer;
}

namespace vexgfx {

// Called by GraphicBuffer::lock with read usage, before the CPU sees the pixels: a buffer that GL
// renders into through one of its images gets GL's pixels, when a context sharing them is current.
void seamBeforeCpuRead(android::GraphicBuffer& buffer, uint8_t* pixels);
// Called by GraphicBuffer::unlock after a write lock: the buffer's images take the new pixels now
// (a context sharing them is current) or when such a context is next made current.
void seamAfterCpuWrite(android::GraphicBuffer& buffer);

}  // namespace vexgfx
