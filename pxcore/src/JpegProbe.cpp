// Tells a JPEG stream that only drew warnings from one that also met an error. TurboJPEG answers -1 for
// both once a warning has been emitted, so a stream it reported that way is read again here, through the
// codec's own interface with an error handler of ours: the header alone, or the whole image at an eighth of
// its size (the entropy-coded data is read in full; little is transformed).
//
// The codec reports errors by jumping out of it. Everything it touches lives in the caller's frame (Probe),
// so nothing of the function that sets the jump point changes between the jump and its landing.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "Ops.h"

namespace px {

namespace {

struct Probe {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    jpeg_progress_mgr progress;
    jmp_buf landing;
};

Probe* probeOf(j_common_ptr info) {
    // error is a member of Probe; its address leads back to the whole record.
    return reinterpret_cast<Probe*>(reinterpret_cast<char*>(info->err) - offsetof(Probe, error));
}

void onError(j_common_ptr info) {
    longjmp(probeOf(info)->landing, 1);
}

void onMessage(j_common_ptr info, int level) {
    if (level < 0) ++info->err->num_warnings;
}

void onOutput(j_common_ptr) {}

// The same bound as the decoder's: a flood of progressive scans is an error.
void limitScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kJpegMaxScans) onError(info);
}

/// true when the codec read the stream through without an error.
bool run(Probe& probe, const uint8_t* bytes, int32_t byteCount, bool wholeImage) {
    if (setjmp(probe.landing) != 0) return false;
    jpeg_create_decompress(&probe.info);
    probe.info.progress = &probe.progress;
    jpeg_mem_src(&probe.info, bytes, static_cast<unsigned long>(byteCount));
    if (jpeg_read_header(&probe.info, TRUE) != JPEG_HEADER_OK) return false;
    if (!wholeImage) return true;
    probe.info.scale_num = 1;
    probe.info.scale_denom = 8;
    probe.info.dct_method = JDCT_IFAST;
    probe.info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&probe.info);
    const JDIMENSION rowBytes = probe.info.output_width * JDIMENSION(probe.info.output_components);
    JSAMPARRAY row =
        (*probe.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&probe.info), JPOOL_IMAGE, rowBytes, 1);
    while (probe.info.output_scanline < probe.info.output_height) jpeg_read_scanlines(&probe.info, row, 1);
    jpeg_finish_decompress(&probe.info);
    return true;
}

}  // namespace

bool jpegReadsDespiteWarnings(const uint8_t* bytes, int32_t byteCount, bool wholeImage) {
    if (!looksLikeJpeg(bytes, byteCount)) return false;
    Probe probe;
    memset(&probe, 0, sizeof probe);
    probe.info.err = jpeg_std_error(&probe.error);
    probe.error.error_exit = onError;
    probe.error.emit_message = onMessage;
    probe.error.output_message = onOutput;
    probe.progress.progress_monitor = limitScans;
    const bool read = run(probe, bytes, byteCount, wholeImage);
    jpeg_destroy_decompress(&probe.info);
    return read;
}

}  // namespace px
