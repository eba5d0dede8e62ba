// The sample stamp package's pictures: a gold-framed five-pointed star on a clear ground. Thread: any.
#pragma once
#include "PngWriter.h"

namespace devicefiles {

/// The stamp drawn size x size pixels (the preview picture is small, the capture picture large; both show
/// the same design). Alpha 0 outside the frame's outer edge.
Image makeSampleStamp(int size);

}  // namespace devicefiles
