// Format conversion. YUV is full-range BT.601 (the JPEG matrix) in both directions. libyuv names memory orders
// differently: its "ARGB" is our BGRA, its "ABGR" our RGBA, its "RAW" our RGB8; an RGBA result comes from its
// "ARGB" writers with U and V swapped and the mirrored (Yvu) matrix.
#include <cstring>

#include <libyuv.h>

#include "Ops.h"

namespace px {

namespace {

using Direct = int (*)(const Planes& s, const Planes& d, int w, int h);

// ARGBShuffle reads these as source indexes for each output byte. In every 4-byte group bytes 1
// and 3, the two chroma samples, trade places while luma bytes 0 and 2 stay. The swap undoes
// itself, so one table serves YUYV to YVYU and back.
const uint8_t kSwapChromaOf422[16] = {0, 3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13};

// A row matches only on the exact fourcc pair, so each direction needs its own row. The lambdas
// capture nothing, which lets them convert to the plain function pointer type Direct.
struct DirectRow {
    uint32_t from;
    uint32_t to;
    // Returns libyuv's raw result, not a PxStatus; convertPlanes passes it through status().
    Direct convert;
};

// Pairs with a one-step libyuv routine; every other pair goes through I420.
const DirectRow kDirect[] = {
    {kPxFourccRGBA, kPxFourccBGRA,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::ABGRToARGB(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccBGRA, kPxFourccRGBA,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::ARGBToABGR(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccRGBA, kPxFourccRGB8,
     [](const Planes& s, const Planes& d, int w, int h) {
         // libyuv's ARGB and RGB24 both start with the same three bytes in the same order, so this
         // call merely drops every fourth byte. RGBA input therefore comes out as R, G, B although
         // the routine's name suggests blue first.
         return libyuv::ARGBToRGB24(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccRGB8, kPxFourccRGBA,
     [](const Planes& s, const Planes& d, int w, int h) {
         // The reverse of the row above: three bytes are copied in order and an opaque alpha of
         // 255 is added.
         return libyuv::RGB24ToARGB(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccBGRA, kPxFourccRGB8,
     [](const Planes& s, const Planes& d, int w, int h) {
         // BGRA really is libyuv's ARGB, so red and blue must change places here; that is why this
         // row uses RAW and the RGBA row uses RGB24.
         return libyuv::ARGBToRAW(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccRGB8, kPxFourccBGRA,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::RAWToARGB(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccNV21, kPxFourccRGBA,
     [](const Planes& s, const Planes& d, int w, int h) {
         // The NV12 reader takes the first chroma byte as U, but NV21 stores V there, so U and V
         // arrive exchanged. The Yvu matrix expects that and puts red where the ARGB writer would
         // put blue, giving R, G, B, A in memory. Reader and matrix must change together: altering
         // only one of them gives wrong colours.
         return libyuv::NV12ToARGBMatrix(s.plane[0], s.stride[0], s.plane[1], s.stride[1], d.plane[0], d.stride[0],
                                         &libyuv::kYvuJPEGConstants, w, h);
     }},
    {kPxFourccNV21, kPxFourccBGRA,
     [](const Planes& s, const Planes& d, int w, int h) {
         // BGRA is the writer's native order, so the reader matches the real chroma order and the
         // matrix is the unmirrored one.
         return libyuv::NV21ToARGBMatrix(s.plane[0], s.stride[0], s.plane[1], s.stride[1], d.plane[0], d.stride[0],
                                         &libyuv::kYuvJPEGConstants, w, h);
     }},
    {kPxFourccNV12, kPxFourccRGBA,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::NV21ToARGBMatrix(s.plane[0], s.stride[0], s.plane[1], s.stride[1], d.plane[0], d.stride[0],
                                         &libyuv::kYvuJPEGConstants, w, h);
     }},
    {kPxFourccNV12, kPxFourccBGRA,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::NV12ToARGBMatrix(s.plane[0], s.stride[0], s.plane[1], s.stride[1], d.plane[0], d.stride[0],
                                         &libyuv::kYuvJPEGConstants, w, h);
     }},
    {kPxFourccNV21, kPxFourccRGB8,
     [](const Planes& s, const Planes& d, int w, int h) {
         // The RGB24 writer puts out blue first, so RGB8 needs the same exchanged reader and
         // mirrored matrix as RGBA.
         return libyuv::NV12ToRGB24Matrix(s.plane[0], s.stride[0], s.plane[1], s.stride[1], d.plane[0], d.stride[0],
                                          &libyuv::kYvuJPEGConstants, w, h);
     }},
    {kPxFourccNV12, kPxFourccRGB8,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::NV21ToRGB24Matrix(s.plane[0], s.stride[0], s.plane[1], s.stride[1], d.plane[0], d.stride[0],
                                          &libyuv::kYvuJPEGConstants, w, h);
     }},
    {kPxFourccRGBA, kPxFourccGREY,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::ABGRToJ400(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccBGRA, kPxFourccGREY,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::ARGBToJ400(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccRGB8, kPxFourccGREY,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::RAWToJ400(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccGREY, kPxFourccRGBA,
     [](const Planes& s, const Planes& d, int w, int h) {
         // Grey is repeated into all three colour bytes, so red and blue order does not matter and
         // the BGRA row can use the same call.
         return libyuv::J400ToARGB(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccGREY, kPxFourccBGRA,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::J400ToARGB(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
     }},
    {kPxFourccNV21, kPxFourccNV12,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::NV21ToNV12(s.plane[0], s.stride[0], s.plane[1], s.stride[1], d.plane[0], d.stride[0],
                                   d.plane[1], d.stride[1], w, h);
     }},
    {kPxFourccNV12, kPxFourccNV21,
     [](const Planes& s, const Planes& d, int w, int h) {
         // Exchanging the bytes of each chroma pair is its own inverse, so the NV21 to NV12
         // routine also serves this direction.
         return libyuv::NV21ToNV12(s.plane[0], s.stride[0], s.plane[1], s.stride[1], d.plane[0], d.stride[0],
                                   d.plane[1], d.stride[1], w, h);
     }},
    {kPxFourccYUYV, kPxFourccYVYU,
     [](const Planes& s, const Planes& d, int w, int h) {
         // One 4-byte group holds two pixels and is treated as one ARGB pixel, so the width passed
         // is the number of groups: w = 5 gives 3 groups, or 12 bytes per row.
         return libyuv::ARGBShuffle(s.plane[0], s.stride[0], d.plane[0], d.stride[0], kSwapChromaOf422,
                                    int(chromaWidth(w)), h);
     }},
    {kPxFourccYVYU, kPxFourccYUYV,
     [](const Planes& s, const Planes& d, int w, int h) {
         return libyuv::ARGBShuffle(s.plane[0], s.stride[0], d.plane[0], d.stride[0], kSwapChromaOf422,
                                    int(chromaWidth(w)), h);
     }},
};

// Skips the copy when both planes start at the same address, as happens when convertPlanes has let
// the RGB conversion write luma straight into an NV21 or NV12 destination.
void copyLuma(const Planes& s, const Planes& d, int w, int h) {
    if (s.plane[0] != d.plane[0]) libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
}

/// RGB (Packed) source into full-range I420 planes.
int rgbToI420(uint32_t fourcc, const Planes& s, const Planes& t, int w, int h) {
    // The target is always ordered Y, U, V by index. The J420 routines are the full-range ones;
    // the I420 variants would give limited-range luma.
    switch (fourcc) {
        case kPxFourccRGBA:
            return libyuv::ABGRToJ420(s.plane[0], s.stride[0], t.plane[0], t.stride[0], t.plane[1], t.stride[1],
                                      t.plane[2], t.stride[2], w, h);
        case kPxFourccBGRA:
            return libyuv::ARGBToJ420(s.plane[0], s.stride[0], t.plane[0], t.stride[0], t.plane[1], t.stride[1],
                                      t.plane[2], t.stride[2], w, h);
        case kPxFourccRGB8:
            return libyuv::RAWToJ420(s.plane[0], s.stride[0], t.plane[0], t.stride[0], t.plane[1], t.stride[1],
                                     t.plane[2], t.stride[2], w, h);
        default:
            return kPxUnsupported;
    }
}

// Folds libyuv's convention, 0 for success, into PxStatus. Any other result becomes
// kPxInvalidInput, whatever its value.
int status(int libyuvResult) {
    return libyuvResult == 0 ? kPxOk : kPxInvalidInput;
}

}  // namespace

// Copies plane by plane with separate strides, so source and destination may lay out their rows
// and planes differently. Row lengths are in bytes: for 5 x 3 pixels cw is 3 and ch is 2, so RGB8
// copies 15 bytes per row, NV21 chroma 6 bytes in each of 2 rows, and YUYV 12 bytes per row.
void copyPlanes(const Format& format, const Planes& s, const Planes& d, int w, int h) {
    const int cw = int(chromaWidth(w));
    const int ch = int(chromaHeight(h));
    switch (format.kind) {
        case Kind::Packed:
            libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w * format.bytesPerPixel, h);
            break;
        case Kind::Grey:
            libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
            break;
        case Kind::SemiPlanar:
            libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
            libyuv::CopyPlane(s.plane[1], s.stride[1], d.plane[1], d.stride[1], 2 * cw, ch);
            break;
        case Kind::Planar:
            libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], w, h);
            libyuv::CopyPlane(s.plane[1], s.stride[1], d.plane[1], d.stride[1], cw, ch);
            libyuv::CopyPlane(s.plane[2], s.stride[2], d.plane[2], d.stride[2], cw, ch);
            break;
        case Kind::Packed422:
            libyuv::CopyPlane(s.plane[0], s.stride[0], d.plane[0], d.stride[0], 4 * cw, h);
            break;
    }
}

// Gives a view of the source as Y, U, V planes, copying only what is interleaved. The result may
// point into the source and into scratch, so both must stay alive and scratch must not be resized
// while it is used.
Planes toI420(const Format& format, const Planes& s, int w, int h, std::vector<uint8_t>& scratch) {
    const int cw = int(chromaWidth(w));
    const int ch = int(chromaHeight(h));
    const size_t chroma = size_t(cw) * ch;
    Planes out;
    out.plane[0] = s.plane[0];
    out.stride[0] = s.stride[0];
    out.stride[1] = out.stride[2] = cw;
    switch (format.kind) {
        case Kind::Planar:
            // Plane 1 must already be U and plane 2 V, for YV12 as well as YUVP; fromI420 relies
            // on the same index order.
            return s;
        case Kind::SemiPlanar: {
            scratch.resize(2 * chroma);
            out.plane[1] = scratch.data();
            out.plane[2] = scratch.data() + chroma;
            // SplitUVPlane sends the even bytes to its first output. For NV21 those are V, so they
            // go to plane 2: a 4 x 4 image has 4 samples per chroma plane, and V lands in scratch
            // bytes 4 to 7, U in 0 to 3.
            uint8_t* first = format.vFirst ? out.plane[2] : out.plane[1];
            uint8_t* second = format.vFirst ? out.plane[1] : out.plane[2];
            libyuv::SplitUVPlane(s.plane[1], s.stride[1], first, cw, second, cw, cw, ch);
            return out;
        }
        case Kind::Grey:
            // 128 is the zero point of chroma, so the image stays neutral grey in any destination
            // format.
            scratch.assign(2 * chroma, 128);
            out.plane[1] = scratch.data();
            out.plane[2] = scratch.data() + chroma;
            return out;
        case Kind::Packed422: {
            // Luma is interleaved with chroma here, so it needs a scratch plane too. A 5 x 3 image
            // takes 15 luma bytes and two chroma planes of 6, 27 in all.
            const size_t luma = size_t(w) * h;
            scratch.resize(luma + 2 * chroma);
            out.plane[0] = scratch.data();
            out.stride[0] = w;
            out.plane[1] = scratch.data() + luma;
            out.plane[2] = scratch.data() + luma + chroma;
            uint8_t* first = format.vFirst ? out.plane[2] : out.plane[1];
            uint8_t* second = format.vFirst ? out.plane[1] : out.plane[2];
            // The routine expects U before V; for YVYU the outputs are exchanged instead of the
            // input. Chroma is also halved vertically, since the source has a chroma row for every
            // line.
            libyuv::YUY2ToI420(s.plane[0], s.stride[0], out.plane[0], w, first, cw, second, cw, w, h);
            return out;
        }
        case Kind::Packed:
            break;
    }
    // RGB has no planes to expose, so the result is empty. convertPlanes sends such sources
    // through rgbToI420 instead; other callers must not pass them.
    return Planes();
}

// Writes I420 planes in the destination's layout. Planes of i may already be those of d, in which
// case their copy is skipped.
int fromI420(const Planes& i, const Format& format, const Planes& d, int w, int h) {
    const int cw = int(chromaWidth(w));
    const int ch = int(chromaHeight(h));
    switch (format.kind) {
        case Kind::Packed:
            switch (format.fourcc) {
                case kPxFourccBGRA:
                    return status(libyuv::I420ToARGBMatrix(i.plane[0], i.stride[0], i.plane[1], i.stride[1], i.plane[2],
                                                           i.stride[2], d.plane[0], d.stride[0],
                                                           &libyuv::kYuvJPEGConstants, w, h));
                case kPxFourccRGBA:
                    // U and V are passed exchanged together with the mirrored matrix, which turns
                    // the writer's B, G, R, A into R, G, B, A.
                    return status(libyuv::I420ToARGBMatrix(i.plane[0], i.stride[0], i.plane[2], i.stride[2], i.plane[1],
                                                           i.stride[1], d.plane[0], d.stride[0],
                                                           &libyuv::kYvuJPEGConstants, w, h));
                case kPxFourccRGB8:
                    return status(libyuv::I420ToRGB24Matrix(i.plane[0], i.stride[0], i.plane[2], i.stride[2],
                                                            i.plane[1], i.stride[1], d.plane[0], d.stride[0],
                                                            &libyuv::kYvuJPEGConstants, w, h));
                default:
                    return kPxUnsupported;
            }
        case Kind::Grey:
            copyLuma(i, d, w, h);
            return kPxOk;
        case Kind::SemiPlanar:
            copyLuma(i, d, w, h);
            if (format.vFirst) {
                // MergeUVPlane puts its first input in the even bytes, so V is passed first for
                // NV21.
                libyuv::MergeUVPlane(i.plane[2], i.stride[2], i.plane[1], i.stride[1], d.plane[1], d.stride[1], cw, ch);
            } else {
                libyuv::MergeUVPlane(i.plane[1], i.stride[1], i.plane[2], i.stride[2], d.plane[1], d.stride[1], cw, ch);
            }
            return kPxOk;
        case Kind::Planar:
            copyLuma(i, d, w, h);
            if (i.plane[1] != d.plane[1]) libyuv::CopyPlane(i.plane[1], i.stride[1], d.plane[1], d.stride[1], cw, ch);
            if (i.plane[2] != d.plane[2]) libyuv::CopyPlane(i.plane[2], i.stride[2], d.plane[2], d.stride[2], cw, ch);
            return kPxOk;
        case Kind::Packed422: {
            // I420ToYUY2 writes the first chroma plane it is given into byte 1 of each group. YVYU
            // wants V there, so planes 2 and 1 are passed in that order.
            const int first = format.vFirst ? 2 : 1;
            const int second = format.vFirst ? 1 : 2;
            return status(libyuv::I420ToYUY2(i.plane[0], i.stride[0], i.plane[first], i.stride[first], i.plane[second],
                                             i.stride[second], d.plane[0], d.stride[0], w, h));
        }
    }
    return kPxUnsupported;
}

// Tries the cheapest route first: plain copy, one-step routine, luma only, then the way through
// I420. Both plane sets must cover w x h pixels, as no bounds are checked here.
int convertPlanes(const Format& sf, const Planes& s, const Format& df, const Planes& d, int w, int h) {
    if (sf.fourcc == df.fourcc) {
        copyPlanes(sf, s, d, w, h);
        return kPxOk;
    }
    for (const DirectRow& row : kDirect) {
        if (row.from == sf.fourcc && row.to == df.fourcc) return status(row.convert(s, d, w, h));
    }
    // Packed 4:2:2 is left out because its luma is interleaved; YUYV to GREY takes the I420 route
    // at the end.
    const bool lumaPlane = sf.kind == Kind::SemiPlanar || sf.kind == Kind::Planar;
    if (df.kind == Kind::Grey && lumaPlane) {
        copyLuma(s, d, w, h);
        return kPxOk;
    }
    // RGB to RGB and RGB to GREY were answered by the table, so the destinations left here are the
    // YUV formats.
    if (sf.kind == Kind::Packed) {
        // RGB to a YUV format: straight into planar destinations, else through scratch chroma (and luma).
        if (df.kind == Kind::Planar) return status(rgbToI420(sf.fourcc, s, d, w, h));
        I420Buffer target(w, h, df.kind != Kind::SemiPlanar);
        if (df.kind == Kind::SemiPlanar) {
            // Luma goes directly to its final place, leaving only the chroma to be interleaved by
            // fromI420.
            target.planes.plane[0] = d.plane[0];
            target.planes.stride[0] = d.stride[0];
        }
        const int r = status(rgbToI420(sf.fourcc, s, target.planes, w, h));
        return r != kPxOk ? r : fromI420(target.planes, df, d, w, h);
    }
    // Declared outside toI420 because the returned planes may point into it until fromI420 has
    // finished.
    std::vector<uint8_t> scratch;
    const Planes i420 = toI420(sf, s, w, h, scratch);
    return fromI420(i420, df, d, w, h);
}

}  // namespace px

using namespace px;

// Both records are resolved to a format and planes before any pixel is touched, so a rejected call
// leaves the destination as it was.
extern "C" int PxImage_convert(const PxImage* source, PxImage* destination) {
    if (!source || !destination) return kPxBadArgument;
    const Format* sf = nullptr;
    const Format* df = nullptr;
    Planes s, d;
    int r = planesOf(*source, sf, s);
    if (r != kPxOk) return r;
    r = planesOf(*destination, df, d);
    if (r != kPxOk) return r;
    // One width and height drive both sides of the conversion, so a 640 x 480 source cannot fill a
    // 320 x 240 destination; resizing is a separate step with PxImage_scale.
    if (source->width != destination->width || source->height != destination->height) return kPxInvalidInput;
    // The scratch vectors can throw when memory runs out, and an exception must not leave an
    // extern "C" function, so the work runs inside guarded.
    return guarded([&] { return convertPlanes(*sf, s, *df, d, source->width, source->height); });
}
