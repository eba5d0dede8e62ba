// The one owner of a PxImage record made by the image core (PxImage_createNew, a decode, a read-back
// view): it frees the record and its owned pixels with PxImage_destroy.
#pragma once
#include <memory>

#include "PxImage.h"

struct PxImageDeleter {
    void operator()(PxImage* image) const { PxImage_destroy(image); }
};
using PxImagePtr = std::unique_ptr<PxImage, PxImageDeleter>;
