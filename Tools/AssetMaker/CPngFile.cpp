#include "CPngFile.h"

#include <png.h>

#include <cstring>

namespace zul {

bool CPngFile::write(const std::string& path, std::string& message) const
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    // Pictures to look at, written at every build: speed over size.
    image.flags |= PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        message = path + ": " + image.message;
        return false;
    }
    return true;
}

} // namespace zul
