// The camera-window handshake between the manager's render thread and its caller: the render thread says
// the windows exist and waits until the caller has connected them; the caller waits until the windows
// exist. A release abandons it, which ends both waits for good.
// Thread: any; every member is read and written under the condition's own lock.
#pragma once
#include <condition_variable>
#include <mutex>

#include <veximaging/OpenGLManager.h>

class ANWCondition : public ANWAvailableListener {
  public:
    /// Render thread: available := true; then waits until the caller connected (connected is cleared
    /// again) or the handshake was abandoned.
    void onANWAvailable() override;
    /// Caller: waits until the windows are available (true) or the handshake was abandoned (false).
    /// Available stays set for the life of the condition, so later calls return at once.
    bool waitAvailable();
    /// Caller: the cameras are connected. Before onANWAvailable it is remembered.
    void notifyConnected();
    /// Any thread: both waits end now and every later one returns at once.
    void abandon();
    bool abandoned();

  private:
    std::mutex mLock;
    std::condition_variable mAvailableChanged;
    std::condition_variable mConnectedChanged;
    bool mAvailable = false;
    bool mConnected = false;
    bool mAbandoned = false;
};
