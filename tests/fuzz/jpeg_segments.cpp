// JPEG segments and the EXIF block inside them: split, edited and written back as the capture path does.
#include <cstdint>
#include <cstdlib>

#include <libexif/exif-data.h>

#include <JpegSegments.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JPEGData* jpeg = jpeg_data_new();
    if (jpeg == nullptr) return 0;
    if (jpeg_data_load_data(jpeg, data, static_cast<unsigned int>(size)) == 0) {
        if (JPEGSection* app1 = jpeg_data_get_section(jpeg, JPEG_MARKER_APP1)) {
            ExifData* exif = exif_data_new_from_data(app1->content.generic.data, app1->content.generic.size);
            if (exif != nullptr) {
                exif_data_remove_thumbnail(exif);
                jpeg_data_set_exif_data(jpeg, exif);
                exif_data_unref(exif);
            }
        }
        unsigned char* out = nullptr;
        unsigned int outSize = 0;
        jpeg_data_save_data(jpeg, &out, &outSize);
        std::free(out);
    }
    jpeg_data_unref(jpeg);
    return 0;
}
