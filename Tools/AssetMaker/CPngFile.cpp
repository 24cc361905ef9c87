#include "CPngFile.h"

#include <png.h>

#include <cstring>

namespace zul {

bool CPngFile::read(const std::string& path, std::string& message)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        message = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    resize(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        message = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool CPngFile::write(const std::string& path, std::string& message) const
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        message = path + ": " + image.message;
        return false;
    }
    return true;
}

} // namespace zul
