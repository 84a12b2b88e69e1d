#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace kestrel {

/// 8-bit RGBA pixels, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; ///< width * height * 4

    bool Empty() const { return width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height) * 4; }
    const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    uint8_t* At(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    /// Average colour of a rectangle (clamped to the image), in 0..1.
    Color Average(int x0, int y0, int x1, int y1) const;
};

/// Writes an 8-bit RGBA PNG. False with `error` set when the file cannot be written.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);
/// Reads an 8-bit RGB or RGBA, non-interlaced PNG (what WritePng and most tools write).
bool ReadPng(const std::string& path, Image& image, std::string* error = nullptr);

} // namespace kestrel
