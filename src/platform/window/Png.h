// Pictures as PNG files (8-bit RGB): screenshots, and the stored pictures tests compare with.
#pragma once

#include "platform/window/Window.h"

#include <filesystem>
#include <string>

namespace brix::window {

// False with the reason in `error` when the file cannot be written.
bool writePng(const std::filesystem::path& file, const Picture& picture, std::string& error);
// False with the reason in `error` when the file is missing or not a PNG.
bool readPng(const std::filesystem::path& file, Picture& picture, std::string& error);

} // namespace brix::window
