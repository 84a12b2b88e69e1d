/*
 * Writes images as 8-bit RGBA PNG files, reads 8-bit RGB or RGBA ones, and averages the colour of
 * a pixel rectangle. WritePng filters the rows into one buffer, compresses it with zlib and
 * assembles the chunks in memory before opening the file. ReadPng goes the other way: it gathers
 * the compressed data from the chunks, unpacks it and undoes the filters from the top row down, as
 * each row may depend on the one above. Both return false on failure and fill in the error text if
 * a pointer was given.
 */
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/render/Image.h"

namespace kestrel {
namespace {

// PNG integers are stored with the highest byte first: 258 becomes 0, 0, 1, 2.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32(out, uint32_t(data.size()));
    // Taken after the length is written, because the checksum covers the type and data but not the
    // length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    PutU32(out, uint32_t(crc));
}

// Picks whichever of left, above and upper left is closest to a + b - c. For 10, 20 and 12 the
// estimate is 18, so 20 wins. Ties must go to a, then b, or decoded pixels would differ from the
// encoder's.
int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

} // namespace

Color Image::Average(int x0, int y0, int x1, int y1) const {
    // x1 and y1 are exclusive. The rectangle is clipped to the image, and one with no pixels left
    // gives the clear colour.
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(width, x1), y1 = std::min(height, y1);
    double sum[4] = {0, 0, 0, 0};
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int c = 0; c < 4; ++c) sum[c] += At(x, y)[c];
    if (n == 0) return Color::Clear();
    return {float(sum[0] / n / 255.0), float(sum[1] / n / 255.0), float(sum[2] / n / 255.0), float(sum[3] / n / 255.0)};
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.Empty()) {
        if (error) *error = "empty image";
        return false;
    }
    // Filter type "up" on every row: cheap and compresses the flat greybox colours well.
    const size_t stride = size_t(image.width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(2);
        const uint8_t* row = image.At(0, y);
        const uint8_t* above = y > 0 ? image.At(0, y - 1) : nullptr;
        // The difference wraps modulo 256: 5 below 10 is stored as 251, and the reader's 251 + 10
        // wraps back to 5. The first row counts the row above as zeros.
        for (size_t i = 0; i < stride; ++i) raw.push_back(uint8_t(row[i] - (above ? above[i] : 0)));
    }
    // compressBound gives the worst-case size; compress2 then replaces it with the real one, to
    // which the buffer is cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) {
        if (error) *error = "compression failed";
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    PutU32(header, uint32_t(image.width));
    PutU32(header, uint32_t(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, adaptive filters, no interlace
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot open " + path + " for writing";
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The close comes first in the expression so that it runs even after a failed write. It
    // flushes buffered data, so it can fail on its own.
    ok = std::fclose(f) == 0 && ok;
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}

bool ReadPng(const std::string& path, Image& image, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open");
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0) return fail("not a PNG");
    size_t pos = 8;
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> packed;
    // Each chunk has 12 bytes besides its data: length, type and checksum. This condition also
    // keeps the subtraction in the length check from going below zero.
    while (pos + 12 <= data.size()) {
        uint32_t len = GetU32(&data[pos]);
        if (len > data.size() - pos - 12) return fail("truncated chunk");
        const char* type = reinterpret_cast<const char*>(&data[pos + 4]);
        const uint8_t* body = &data[pos + 8];
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len < 13) return fail("short header");
            width = int(GetU32(body));
            height = int(GetU32(body + 4));
            // Accepts 8 bits per channel, colour type 6 (RGBA) or 2 (RGB), and no interlacing.
            if (body[8] != 8 || (body[9] != 6 && body[9] != 2) || body[12] != 0) return fail("unsupported format");
            channels = body[9] == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The IDAT chunks form a single zlib stream that may be split anywhere, so they are
            // joined before unpacking.
            packed.insert(packed.end(), body, body + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        pos += 12 + len;
    }
    // Also catches a file without a header chunk, where both sizes are still 0, and limits the
    // buffers allocated below.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return fail("bad size");
    const size_t stride = size_t(width) * size_t(channels);
    std::vector<uint8_t> raw((stride + 1) * size_t(height));
    uLongf rawSize = uLongf(raw.size());
    // Data that unpacks to fewer bytes than the header calls for is refused too.
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != raw.size())
        return fail("bad image data");

    std::vector<uint8_t> prev(stride, 0), cur(stride);
    image.width = width;
    image.height = height;
    // Filling with 255 makes RGB files opaque, since the copy below then writes just three
    // channels.
    image.pixels.assign(size_t(width) * size_t(height) * 4, 255);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &raw[size_t(y) * (stride + 1)];
        uint8_t filter = row[0];
        for (size_t i = 0; i < stride; ++i) {
            // The neighbours are the same channel one pixel to the left, in the row above, and
            // above left; those outside the image count as 0.
            int a = i >= size_t(channels) ? cur[i - size_t(channels)] : 0, b = prev[i];
            int c = i >= size_t(channels) ? prev[i - size_t(channels)] : 0;
            int x = row[1 + i];
            switch (filter) {
            case 0: break;
            case 1: x += a; break;
            case 2: x += b; break;
            // The sum is taken as int, so 200 and 100 average to 150 without wrapping at 256.
            case 3: x += (a + b) / 2; break;
            case 4: x += Paeth(a, b, c); break;
            default: return fail("bad filter");
            }
            cur[i] = uint8_t(x);
        }
        for (int px = 0; px < width; ++px)
            for (int ch = 0; ch < channels; ++ch) image.At(px, y)[ch] = cur[size_t(px) * size_t(channels) + size_t(ch)];
        // The finished row becomes the row above for the next pass; the old buffer is fully
        // overwritten.
        std::swap(prev, cur);
    }
    return true;
}

} // namespace kestrel
