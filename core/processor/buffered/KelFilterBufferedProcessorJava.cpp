// The processing operations that take and return Java objects: arrays, files and direct buffers.
// Every argument is checked before anything is read; results exist only on success.
#define LOG_TAG "VEXIMAGING"
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <log/log.h>

#include "PxImage.h"
#include "platform/Status.h"
#include "platform/image/PxImagePtr.h"
#include "processor/buffered/JavaSupport.h"
#include "processor/buffered/KelFilterBufferedProcessorImpl.h"

namespace {

constexpr int kJpegQuality = 98;
constexpr int64_t kRgbaBytes = 4;

// width x height pixels of bytesPerPixel as a byte count that a Java array can hold; -1 otherwise.
int64_t javaBytes(int width, int height, int64_t bytesPerPixel) {
    if (width < 1 || height < 1) return -1;
    const int64_t bytes = static_cast<int64_t>(width) * height * bytesPerPixel;
    return bytes <= INT32_MAX ? bytes : -1;
}

// The size of the JPEG picture in the regular file at path, read from the file's start; false when it is
// not a regular file (a FIFO is read once, by the decode) or its start does not say.
bool jpegFileSize(const char* path, int* width, int* height) {
    constexpr size_t kHeaderBytes = size_t(256) << 10;  // past the metadata blocks that precede the frame
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path, "rb"), &fclose);
    if (file == nullptr) return false;
    std::vector<uint8_t> start(kHeaderBytes);
    const size_t read = fread(start.data(), 1, start.size(), file.get());
    return PxImage_readJpegHeader(start.data(), static_cast<int32_t>(read), width, height) == kPxOk;
}

}  // namespace

jintArray KelFilterBufferedProcessorImpl::processBuffer(JNIEnv* env, jintArray argb, int width, int height) {
    if (argb == nullptr) {
        javaio::throwException(env, javaio::kNullPointer, "native_process_buffer: jinputbuffer is null");
        return nullptr;
    }
    const jsize length = env->GetArrayLength(argb);
    const int64_t bytes = javaBytes(width, height, kRgbaBytes);
    if (bytes < 0 || static_cast<int64_t>(length) != static_cast<int64_t>(width) * height) {
        ALOGE("native_process_buffer: %d pixels do not make a %dx%d picture", static_cast<int>(length), width, height);
        javaio::throwException(env, javaio::kIllegalArgument, "native_process_buffer: invalid size");
        return nullptr;
    }
    jintArray result = env->NewIntArray(length);
    if (result == nullptr) return nullptr;  // OutOfMemoryError pending
    std::vector<uint8_t> scratch(static_cast<size_t>(bytes));
    jint* pixels = env->GetIntArrayElements(argb, nullptr);
    if (pixels == nullptr) return nullptr;
    const int status = doProcessRGBA(reinterpret_cast<const uint8_t*>(pixels), width, height, scratch.data(),
                                     static_cast<int>(kPxFourccBGRA));
    env->ReleaseIntArrayElements(argb, pixels, 0);
    if (status < 0) {
        env->DeleteLocalRef(result);
        javaio::throwException(env, javaio::kRuntime, "native_process_buffer failed");
        return nullptr;
    }
    env->SetIntArrayRegion(result, 0, length, reinterpret_cast<const jint*>(scratch.data()));
    return result;
}

jbyteArray KelFilterBufferedProcessorImpl::processBufferArray(JNIEnv* env, jbyteArray nv21, int width, int height,
                                                              int /*extra*/) {
    if (nv21 == nullptr) {
        javaio::throwException(env, javaio::kNullPointer, "native_process_buffer: jinputbuffer is null");
        return nullptr;
    }
    const jsize length = env->GetArrayLength(nv21);
    const int64_t bytes = javaBytes(width, height, kRgbaBytes);
    const int32_t needed = bytes < 0 ? -1 : PxImage_requiredSize(width, height, kPxFourccNV21);
    if (bytes < 0 || needed < 0 || length < needed) {
        ALOGE("native_process_buffer: %d bytes do not hold a %dx%d NV21 picture", static_cast<int>(length), width,
              height);
        javaio::throwException(env, javaio::kIllegalArgument, "native_process_buffer: invalid size");
        return nullptr;
    }
    jbyteArray result = env->NewByteArray(static_cast<jsize>(bytes));
    if (result == nullptr) return nullptr;
    std::vector<uint8_t> scratch(static_cast<size_t>(bytes));
    jbyte* input = env->GetByteArrayElements(nv21, nullptr);
    if (input == nullptr) return nullptr;
    const int status = doProcessNV21(reinterpret_cast<const uint8_t*>(input), width, height, scratch.data());
    env->ReleaseByteArrayElements(nv21, input, 0);
    if (status < 0) {
        env->DeleteLocalRef(result);
        javaio::throwException(env, javaio::kRuntime, "native_process_buffer failed");
        return nullptr;
    }
    env->SetByteArrayRegion(result, 0, static_cast<jsize>(bytes), reinterpret_cast<const jbyte*>(scratch.data()));
    return result;
}

void KelFilterBufferedProcessorImpl::processFile(JNIEnv* env, jstring inputPath, jstring outputPath) {
    if (inputPath == nullptr) {
        javaio::throwException(env, javaio::kNullPointer, "native_process_file: jinputfile is null");
        return;
    }
    if (outputPath == nullptr) {
        javaio::throwException(env, javaio::kNullPointer, "native_process_file: joutfile is null");
        return;
    }
    PxImagePtr source(PxImage_createEmpty(0, 0, kPxFourccNV21));
    if (source == nullptr) {
        javaio::throwException(env, javaio::kRuntime, "native_process_file: Failed to allocate output");
        return;
    }
    {
        javaio::Utf8 input(env, inputPath);
        if (input.get() == nullptr) {
            javaio::throwException(env, javaio::kRuntime, "native_process_file: GetStringUTFChars(inputfile) failed");
            return;
        }
        // The picture decodes on a thread of its own while this one makes the render target and input
        // image of its size and leaves them in the pool for its draw: fresh image memory costs about as long
        // as the decode. A picture drawn through a cut window makes its images when it draws.
        int width = 0, height = 0;
        const bool sized = jpegFileSize(input.get(), &width, &height);
        int loaded = kPxOk;
        std::thread decoding([&] { loaded = PxImage_loadFromFile(source.get(), input.get()); });
        const int limit = sized ? pictureLimit() : 0;
        if (sized && width > 0 && height > 0 && width <= limit && height <= limit) makePictureImages(width, height);
        decoding.join();
        if (loaded != kPxOk) {
            javaio::throwException(env, javaio::kRuntime,
                                   "native_process_file: PxImage_decodeFromJpeg(inputfile) failed");
            return;
        }
    }
    // The drawn rows are encoded where the read-back put them, padded or not: no packed copy of the picture.
    PxImagePtr destination;
    const int status = processPicture(*source, [&](const PxImage& drawn, int rowBytes) {
        destination.reset(PxImage_encodeRowsToJpeg(&drawn, rowBytes, kJpegQuality));
        if (destination == nullptr) ALOGE("native_process_file: the drawn picture could not be encoded");
        return destination != nullptr;
    });
    source.reset();
    if (status < 0) {
        javaio::throwException(env, javaio::kRuntime, "native_process_file failed");
        return;
    }
    javaio::Utf8 output(env, outputPath);
    if (output.get() == nullptr) {
        javaio::throwException(env, javaio::kRuntime, "native_process_file: GetStringUTFChars(outfile) failed");
        return;
    }
    const int saved = PxImage_saveToFile(destination.get(), output.get(), kJpegQuality);
    if (saved != kPxOk) {
        ALOGE("native_process_file: the picture could not be written to %s (%d)", output.get(), saved);
        javaio::throwException(env, javaio::kRuntime, "native_process_file failed");
    }
}

jobject KelFilterBufferedProcessorImpl::processImage(JNIEnv* env, jobject directBuffer, int size) {
    if (directBuffer == nullptr) {
        javaio::throwException(env, javaio::kNullPointer, "process_file: the buffer is null");
        return nullptr;
    }
    const void* data = env->GetDirectBufferAddress(directBuffer);
    const jlong capacity = env->GetDirectBufferCapacity(directBuffer);
    if (data == nullptr || capacity < 0) {
        javaio::throwException(env, javaio::kIllegalArgument, "process_file: the buffer is not direct");
        return nullptr;
    }
    if (size < 1 || static_cast<jlong>(size) > capacity) {
        ALOGE("process_file: %d bytes asked of a buffer of %lld", size, static_cast<long long>(capacity));
        javaio::throwException(env, javaio::kIllegalArgument, "process_file: the size does not fit the buffer");
        return nullptr;
    }
    PxImagePtr source(PxImage_createEmpty(0, 0, kPxFourccNV21));
    if (source == nullptr || PxImage_decodeFromJpeg(source.get(), static_cast<const uint8_t*>(data), size) != kPxOk) {
        javaio::throwException(env, javaio::kRuntime, "process_file: Failed to decode the jpeg image");
        return nullptr;
    }
    PxImagePtr destination;
    const int status = processPicture(*source, &destination);
    source.reset();
    if (status == kErrorNoResources) {
        javaio::throwException(env, javaio::kRuntime, "process_file: Failed to allocate output");
        return nullptr;
    }
    if (status < 0) {
        javaio::throwException(env, javaio::kRuntime, "process_file failed");
        return nullptr;
    }
    PxImagePtr jpeg(PxImage_encodeToJpeg(destination.get(), kJpegQuality));
    destination.reset();
    if (jpeg == nullptr) return nullptr;
    // The bytes are copied into a buffer that the Java heap owns, so they go when the buffer goes.
    jobject buffer = javaio::newDirectBuffer(env, jpeg->data, jpeg->size);
    if (buffer == nullptr) {
        ALOGE("Couldn't allocate byte buffer for JPEG data");
        env->ExceptionClear();
        return nullptr;
    }
    return buffer;
}
