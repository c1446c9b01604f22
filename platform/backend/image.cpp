/*
 * Saves an RGBA picture as a PNG, returning false with a message that names the path when it
 * cannot.
 */
#include <stb_image_write.h>

#include "platform/backend/backend.h"

namespace sudsy {

using namespace gfx;

bool WritePng(const std::string& path, const Image& image, std::string& error) {
    // The PNG writer reads width * height * 4 bytes from a bare pointer, so a shorter buffer is
    // refused here.
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        error = "no picture to write to '" + path + "'";
        return false;
    }
    if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                       image.width * 4) == 0) {
        error = "cannot write the picture '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace sudsy
