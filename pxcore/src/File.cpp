// PNG decoding (libpng's simplified reader, which reports errors as return values), files and streams told
// apart by content.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Ops.h"

namespace px {

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Ties libpng's read state to a scope: begin_read allocates it, and the destructor frees it on
// early returns such as a refused size or a failed allocation. Image must be zeroed and carry the
// version before libpng accepts it.
struct PngReader {
    png_image image;
    PngReader() {
        memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngReader() { png_image_free(&image); }
};

// Closes the descriptor at each return of readWhole; a negative fd, from a failed open, is
// skipped.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

/// Reads a whole regular file. Anything else (a FIFO, a device, a folder) is refused before it is opened,
/// and the open never waits: a FIFO put in the file's place meanwhile opens at once and is refused then.
int readWhole(const char* path, std::vector<uint8_t>& bytes) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return kPxFileError;
    Descriptor file{open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) return kPxFileError;
    // The path may name another file by now, so type and size are taken again from the open
    // descriptor. The size used below is that of the file actually read.
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return kPxFileError;
    // An empty file is invalid input, not a file error. The upper bound lets PxImage_loadFromFile
    // cast the byte count to int32_t without loss.
    if (info.st_size <= 0 || info.st_size > INT32_MAX) return kPxInvalidInput;
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the size fstat gave, so a file that shrinks during the
        // read is refused. Bytes appended meanwhile are not read.
        if (n <= 0) return kPxFileError;
        done += size_t(n);
    }
    return kPxOk;
}

// Loops because write may take fewer bytes than asked: if 4096 of 10000 are taken, the next call
// starts at byte 4096 with 5904 left. A count of zero succeeds without a write.
bool writeAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

/// Writes bytes to a new file beside path and renames it over path; on failure path is untouched.
int replaceFile(const char* path, const uint8_t* bytes, size_t count) {
    static std::atomic<unsigned> sequence{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // Process id and counter keep names apart between processes and threads. The file shares
        // path's folder, since rename cannot cross file systems.
        temporary = std::string(path) + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(sequence++);
        // O_EXCL refuses a name that exists, so another file is not overwritten; the loop then
        // tries the next number, up to 16 times. Other errors end it at once.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return kPxFileError;
    }
    if (fd < 0) return kPxFileError;
    const bool written = writeAll(fd, bytes, count);
    // Closed whether or not the write succeeded, and before the rename, because close can still
    // report a write error. Each of the three failures removes the temporary file.
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        return kPxFileError;
    }
    return kPxOk;
}

}  // namespace

bool looksLikePng(const uint8_t* bytes, int64_t byteCount) {
    return bytes && byteCount >= int64_t(sizeof kPngSignature) &&
           memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0;
}

// Reads the header, checks its size, then decodes into a fresh buffer. RGBA and BGRA are written
// there directly; other formats go through an RGBA scratch image and convertPlanes. The record
// changes only at adoptPixels, so a failure leaves its old pixels in place.
int decodePng(PxImage& image, const uint8_t* bytes, int32_t byteCount) {
    const Format* format = findFormat(image.fourcc);
    if (!format) return kPxUnsupported;
    if (!looksLikePng(bytes, byteCount)) return kPxInvalidInput;
    PngReader reader;
    if (!png_image_begin_read_from_memory(&reader.image, bytes, size_t(byteCount))) return kPxInvalidInput;
    const int w = int(reader.image.width);
    const int h = int(reader.image.height);
    // Must come before the allocations and the products w * 4 and w * h * 4, which rely on bounded
    // sides.
    if (!withinLimits(reader.image.width, reader.image.height)) return kPxInvalidInput;

    const bool direct = format->fourcc == kPxFourccRGBA || format->fourcc == kPxFourccBGRA;
    const Format& rgba = *findFormat(format->fourcc == kPxFourccBGRA ? kPxFourccBGRA : kPxFourccRGBA);
    // Set between begin_read and finish_read: the first fills in the file's own format, the second
    // converts to the one found here.
    reader.image.format = format->fourcc == kPxFourccBGRA ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;

    int32_t size = 0;
    std::unique_ptr<uint8_t, decltype(&free)> pixels(allocatePixels(*format, w, h, size), &free);
    if (!pixels) return kPxNoMemory;
    std::vector<uint8_t> scratch;
    uint8_t* target = pixels.get();
    if (!direct) {
        scratch.resize(size_t(w) * h * 4);
        target = scratch.data();
    }
    if (!png_image_finish_read(&reader.image, nullptr, target, w * 4, nullptr)) return kPxInvalidInput;
    if (!direct) {
        const int r = convertPlanes(rgba, compactPlanes(rgba, target, w, h), *format,
                                    compactPlanes(*format, pixels.get(), w, h), w, h);
        if (r != kPxOk) return r;
    }
    // Release hands the buffer to the record; until this line unique_ptr frees it, also when
    // scratch throws.
    adoptPixels(image, pixels.release(), w, h, size);
    return kPxOk;
}

}  // namespace px

using namespace px;

extern "C" {

int PxImage_decodeFromMemory(PxImage* image, const uint8_t* bytes, int32_t byteCount) {
    if (!image || !bytes || byteCount < 0) return kPxBadArgument;
    return guarded([&] {
        if (looksLikeJpeg(bytes, byteCount)) return decodeJpeg(*image, bytes, byteCount);
        if (looksLikePng(bytes, byteCount)) return decodePng(*image, bytes, byteCount);
        return int(kPxInvalidInput);
    });
}

int PxImage_loadFromFile(PxImage* image, const char* path) {
    if (!image || !path) return kPxBadArgument;
    return guarded([&] {
        std::vector<uint8_t> bytes;
        const int r = readWhole(path, bytes);
        if (r != kPxOk) return r;
        return PxImage_decodeFromMemory(image, bytes.data(), int32_t(bytes.size()));
    });
}

// A JPEG record is written as it stands and quality is ignored; others are encoded first. The file
// is replaced only after encoding succeeded, so a failed encode does not touch it.
int PxImage_saveToFile(const PxImage* image, const char* path, int quality) {
    if (!image || !path) return kPxBadArgument;
    if (image->fourcc == kPxFourccJPEG) {
        if (!looksLikeJpeg(image->data, image->size)) return kPxInvalidInput;
        return replaceFile(path, image->data, size_t(image->size));
    }
    PxImage* jpeg = nullptr;
    const int r = guarded([&] { return encodeJpeg(*image, quality, jpeg); });
    if (r != kPxOk) return r;
    std::unique_ptr<PxImage, decltype(&PxImage_destroy)> owned(jpeg, &PxImage_destroy);
    return replaceFile(path, jpeg->data, size_t(jpeg->size));
}

}  // extern "C"
