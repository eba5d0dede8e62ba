// Finishes the captures of a processor whose listener takes VexImagingProcessorListener results: nothing
// once the processor is stopped (logged), else the result in the listener's form, delivered through the
// processor's listener slot.
// Thread: the converter's thread.
#pragma once
#include <veximaging/VexImagingProcessor.h>

#include "processor/loop/CapturePath.h"
#include "processor/loop/ListenerSlot.h"
#include "processor/loop/RenderThreadSlot.h"

class ListenerFinisher : public CaptureFinisher {
  public:
    using ProcessorListener = VexImagingProcessor::VexImagingProcessorListener;

    /// thread and listener are the processor's and outlive the finisher.
    ListenerFinisher(const char* processorName, RenderThreadSlot& thread, ListenerSlot<ProcessorListener>& listener)
        : mProcessorName(processorName), mThread(thread), mListener(listener) {}
    void finishCapture(CaptureOrder& order, const PxImage& image) override;

  private:
    const char* const mProcessorName;
    RenderThreadSlot& mThread;
    ListenerSlot<ProcessorListener>& mListener;
};
