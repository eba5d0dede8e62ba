// Writes pixels as a PNG file, for looking at what a test drew.
#pragma once
#include <png.h>

#include <cstdint>
#include <string>

namespace support {

/// Writes width x height RGBA pixels (their first row as the file's first row) to path; true on success.
inline bool writeRgbaPng(const uint8_t* rgba, int width, int height, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba, 0, nullptr) != 0;
}

}  // namespace support
