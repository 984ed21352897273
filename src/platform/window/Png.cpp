/*
 * Writes and reads pictures through libpng's simplified API, as tightly packed 8-bit RGB rows.
 * Both directions report failure by returning false with a message, and libpng's own text is
 * appended where it was the one to fail.
 */
#include "platform/window/Png.h"

#include <png.h>

#include <cstring>

namespace brix::window {

bool writePng(const std::filesystem::path& file, const Picture& p, std::string& error) {
    // libpng is not told the buffer's length, so it must match exactly: 2 by 2 pixels need 12
    // bytes. Widening before multiplying avoids int overflow.
    if (p.width <= 0 || p.height <= 0 ||
        p.rgb.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3) {
        error = "no picture to write";
        return false;
    }
    png_image img;
    // libpng requires the structure zeroed and its version set before first use.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(p.width);
    img.height = static_cast<png_uint_32>(p.height);
    img.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&img, file.string().c_str(), 0, p.rgb.data(), 0, nullptr)) {
        error = "cannot write " + file.string() + ": " + img.message;
        return false;
    }
    return true;
}

bool readPng(const std::filesystem::path& file, Picture& p, std::string& error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.string().c_str())) {
        error = "cannot read " + file.string() + ": " + img.message;
        return false;
    }
    // Asks libpng to convert whatever the file holds to RGB; it must be set before PNG_IMAGE_SIZE,
    // which depends on the format.
    img.format = PNG_FORMAT_RGB;
    // From here on the caller's picture is overwritten, even if decoding then fails.
    p.width = static_cast<int>(img.width);
    p.height = static_cast<int>(img.height);
    // With no background colour given, libpng blends transparent pixels onto the buffer's
    // contents, so the zero fill makes them black.
    p.rgb.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, p.rgb.data(), 0, nullptr)) {
        error = "cannot read " + file.string() + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

} // namespace brix::window
