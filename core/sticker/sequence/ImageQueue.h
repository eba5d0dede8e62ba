// The decoding queue of one animated sticker component: one worker thread ("ImageQueue::WorkThread",
// priority 1, may call Java) runs the scheduled units one at a time in scheduling order, and a backlog
// of two waiting units makes schedule() wait, so that at most three frames (two waiting, one being
// decoded) are in flight. It is the engine's work queue with those settings.
//
// Results: 0, or kErrorWorkQueueDone (-38) once the queue is canceled or finished.
// Call order: the constructor starts the worker; end a queue with finish() and then destroy it (the
// destructor of a queue that was not finished cancels it and joins the worker).
// Thread: the owner's (schedule may block it); units run on the worker.
#pragma once

#include "platform/work/WorkQueue.h"

class ImageQueue {
  public:
    /// A unit of work; run() returning false cancels the queue. The queue deletes every unit it took.
    using WorkUnit = WorkQueue::WorkUnit;

    static constexpr unsigned kMaxBacklog = 2;
    static constexpr const char* kThreadName = "ImageQueue::WorkThread";
    static constexpr int kThreadPriority = 1;

    /// Starts the worker.
    ImageQueue();
    /// Cancels (pending units are deleted unrun) and joins the worker, unless finished before.
    ~ImageQueue();

    /// Appends unit, waiting first while two units are pending; -38 when the queue is or becomes
    /// canceled or finished meanwhile (the unit then stays the caller's). Takes the unit over on 0.
    int schedule(WorkUnit* unit);
    /// Deletes the pending units unrun; a unit being run completes. 0, also when already canceled; -38
    /// when finished.
    int cancel();
    /// Lets the worker run every pending unit and waits until it has ended. 0; -38 when finished before.
    int finish();
    /// One step of the worker; only the worker calls it.
    bool threadLoop();

  private:
    ImageQueue(const ImageQueue&) = delete;
    ImageQueue& operator=(const ImageQueue&) = delete;

    WorkQueue mQueue;
};
