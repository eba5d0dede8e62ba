// Scaling and cropping.
#include <libyuv.h>
#include <libyuv/scale_rgb.h>

#include "Ops.h"

using namespace px;

namespace {

constexpr libyuv::FilterMode kFilter = libyuv::kFilterBox;  // box when shrinking, bilinear when growing

// Folds libyuv's zero-or-error result into this library's codes; a nonzero result counts as
// invalid input.
int status(int libyuvResult) {
    return libyuvResult == 0 ? kPxOk : kPxInvalidInput;
}

// Scales straight into the destination's planes, with one libyuv call per layout. Channel order
// does not matter to the scaler, so RGBA and BGRA share ARGBScale, and NV21 shares NV12Scale
// because chroma pairs are scaled as pairs.
int scalePlanes(const Format& f, const Planes& s, int sw, int sh, const Planes& d, int dw, int dh) {
    switch (f.kind) {
        case Kind::Packed:
            if (f.bytesPerPixel == 4) {
                return status(
                    libyuv::ARGBScale(s.plane[0], s.stride[0], sw, sh, d.plane[0], d.stride[0], dw, dh, kFilter));
            }
            return status(libyuv::RGBScale(s.plane[0], s.stride[0], sw, sh, d.plane[0], d.stride[0], dw, dh, kFilter));
        case Kind::Grey:
            libyuv::ScalePlane(s.plane[0], s.stride[0], sw, sh, d.plane[0], d.stride[0], dw, dh, kFilter);
            return kPxOk;
        case Kind::SemiPlanar:
            return status(libyuv::NV12Scale(s.plane[0], s.stride[0], s.plane[1], s.stride[1], sw, sh, d.plane[0],
                                            d.stride[0], d.plane[1], d.stride[1], dw, dh, kFilter));
        case Kind::Planar:
            return status(libyuv::I420Scale(s.plane[0], s.stride[0], s.plane[1], s.stride[1], s.plane[2], s.stride[2],
                                            sw, sh, d.plane[0], d.stride[0], d.plane[1], d.stride[1], d.plane[2],
                                            d.stride[2], dw, dh, kFilter));
        case Kind::Packed422: {
            // No packed 4:2:2 scaler: through I420 at both sizes.
            std::vector<uint8_t> scratch;
            // Scratch is declared ahead of the view because from may point into it and both must
            // last until the scaling is done. These vectors can throw, which is why PxImage_scale
            // runs under guarded.
            const Planes from = toI420(f, s, sw, sh, scratch);
            I420Buffer to(dw, dh, true);
            const int r =
                libyuv::I420Scale(from.plane[0], from.stride[0], from.plane[1], from.stride[1], from.plane[2],
                                  from.stride[2], sw, sh, to.planes.plane[0], to.planes.stride[0], to.planes.plane[1],
                                  to.planes.stride[1], to.planes.plane[2], to.planes.stride[2], dw, dh, kFilter);
            return r != 0 ? kPxInvalidInput : fromI420(to.planes, f, d, dw, dh);
        }
    }
    return kPxUnsupported;
}

/// Moves plane pointers of a view to pixel (x, y); chroma of 4:2:0 formats to (x/2, y/2).
Planes offsetPlanes(const Format& f, const Planes& p, int x, int y) {
    Planes o = p;
    switch (f.kind) {
        case Kind::Packed:
            o.plane[0] += int64_t(y) * p.stride[0] + int64_t(x) * f.bytesPerPixel;
            break;
        case Kind::Grey:
            o.plane[0] += int64_t(y) * p.stride[0] + x;
            break;
        case Kind::SemiPlanar:
            o.plane[0] += int64_t(y) * p.stride[0] + x;
            // Halving before doubling keeps the pointer on the first byte of a chroma pair. At x =
            // 5, y = 3 it moves one chroma row and 4 bytes; 5 bytes would swap U and V.
            o.plane[1] += int64_t(y / 2) * p.stride[1] + int64_t(2) * (x / 2);
            break;
        case Kind::Planar:
            o.plane[0] += int64_t(y) * p.stride[0] + x;
            o.plane[1] += int64_t(y / 2) * p.stride[1] + x / 2;
            o.plane[2] += int64_t(y / 2) * p.stride[2] + x / 2;
            break;
        case Kind::Packed422:
            // Correct for even x only, where it lands on a four-byte group: x = 6 gives byte 12,
            // the fourth group. PxImage_crop refuses odd x.
            o.plane[0] += int64_t(y) * p.stride[0] + int64_t(x) * 2;
            break;
    }
    return o;
}

// The plane views of two records of one format; kPxBadArgument for a null record or two formats, else the
// status of reading the records.
int sameFormatViews(const PxImage* source, const PxImage* destination, const Format*& format, Planes& s, Planes& d) {
    // Null is tested before the fourccs are read. One format pointer serves both views because the
    // fourccs are equal, and planesOf has also made sure that both records have positive sizes.
    if (!source || !destination) return kPxBadArgument;
    if (source->fourcc != destination->fourcc) return kPxBadArgument;
    const int r = planesOf(*source, format, s);
    return r != kPxOk ? r : planesOf(*destination, format, d);
}

}  // namespace

extern "C" {

// The destination's own width and height are the target size, so the caller must have created it
// with pixels in the source's format.
int PxImage_scale(const PxImage* source, PxImage* destination) {
    const Format* f = nullptr;
    Planes s, d;
    const int r = sameFormatViews(source, destination, f, s, d);
    if (r != kPxOk) return r;
    return guarded(
        [&] { return scalePlanes(*f, s, source->width, source->height, d, destination->width, destination->height); });
}

// The destination's size is the size of the cut, and x, y is its top left corner in the source.
// Nothing is scaled, and a rectangle that leaves the source is refused, not clipped.
int PxImage_crop(const PxImage* source, PxImage* destination, int32_t x, int32_t y) {
    const Format* f = nullptr;
    Planes s, d;
    const int r = sameFormatViews(source, destination, f, s, d);
    if (r != kPxOk) return r;
    // Widened to 64 bits because x + width could overflow an int32_t. Touching the edge is
    // allowed: x = 60 with width 40 fits a source 100 wide, x = 61 does not.
    if (x < 0 || y < 0 || int64_t(x) + destination->width > source->width ||
        int64_t(y) + destination->height > source->height) {
        return kPxInvalidInput;
    }
    if (f->kind == Kind::Packed422 && x % 2 != 0) return kPxBadArgument;
    copyPlanes(*f, offsetPlanes(*f, s, x, y), d, destination->width, destination->height);
    return kPxOk;
}

}  // extern "C"
