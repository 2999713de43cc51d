#pragma once
// PNG files written by hand, without libpng, so the decoder is checked against an encoder that
// shares none of its code: any colour type and bit depth, palettes with transparency, Adam7
// interlacing. The image data is deflated as stored (uncompressed) blocks. Also the chunk
// CRC, so that tests can patch a chunk and keep the file otherwise valid.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace handmade {

enum ColorType : std::uint8_t { grey = 0, rgb = 2, palette = 3, greyAlpha = 4, rgba = 6 };

inline int channels(ColorType type)
{
    switch (type) {
    case grey: return 1;
    case rgb: return 3;
    case palette: return 1;
    case greyAlpha: return 2;
    case rgba: return 4;
    }
    return 0;
}

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void putBE32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void appendChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    putBE32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBE32(out, crc32(out.data() + start, out.size() - start));
}

// Recomputes the CRC of the chunk whose length field starts at `offset` (after a patch).
inline void fixChunkCRC(std::vector<std::uint8_t>& file, std::size_t offset)
{
    std::uint32_t length = std::uint32_t(file[offset]) << 24 | std::uint32_t(file[offset + 1]) << 16
        | std::uint32_t(file[offset + 2]) << 8 | file[offset + 3];
    std::uint32_t crc = crc32(file.data() + offset + 4, 4 + length);
    for (int i = 0; i < 4; ++i)
        file[offset + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

inline std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw)
{
    std::vector<std::uint8_t> out { 0x78, 0x01 };
    std::size_t pos = 0;
    do {
        std::size_t length = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length));
        out.push_back(static_cast<std::uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + pos, raw.begin() + pos + length);
        pos += length;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (auto byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBE32(out, b << 16 | a);
    return out;
}

struct Layout {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    ColorType colorType = rgba;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::array<std::uint8_t, 3>> palette; // PLTE entries
    std::vector<std::uint8_t> transparency;           // tRNS chunk body as stored
    // The samples of pixel (x, y) at the file's bit depth: `channels(colorType)` values.
    std::function<std::vector<std::uint16_t>(std::uint32_t x, std::uint32_t y)> samples;
};

// One filtered scanline (filter type 0) of the pixels x0, x0 + dx, ... of row y.
inline void appendRow(std::vector<std::uint8_t>& raw, const Layout& layout, std::uint32_t y, std::uint32_t x0, std::uint32_t dx)
{
    raw.push_back(0);
    unsigned accumulator = 0;
    int bits = 0;
    for (std::uint32_t x = x0; x < layout.width; x += dx) {
        for (auto sample : layout.samples(x, y)) {
            if (layout.bitDepth == 16) {
                raw.push_back(static_cast<std::uint8_t>(sample >> 8));
                raw.push_back(static_cast<std::uint8_t>(sample));
            } else if (layout.bitDepth == 8) {
                raw.push_back(static_cast<std::uint8_t>(sample));
            } else {
                accumulator = accumulator << layout.bitDepth | sample;
                bits += layout.bitDepth;
                if (bits == 8) {
                    raw.push_back(static_cast<std::uint8_t>(accumulator));
                    accumulator = 0;
                    bits = 0;
                }
            }
        }
    }
    if (bits > 0)
        raw.push_back(static_cast<std::uint8_t>(accumulator << (8 - bits)));
}

inline std::vector<std::uint8_t> write(const Layout& layout)
{
    std::vector<std::uint8_t> raw;
    if (!layout.interlaced) {
        for (std::uint32_t y = 0; y < layout.height; ++y)
            appendRow(raw, layout, y, 0, 1);
    } else {
        // Adam7: x0, y0, dx, dy of each pass; a pass with no pixels contributes no rows at all.
        static constexpr std::array<std::array<std::uint32_t, 4>, 7> passes { {
            { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } } };
        for (auto [x0, y0, dx, dy] : passes) {
            if (x0 >= layout.width || y0 >= layout.height)
                continue;
            for (std::uint32_t y = y0; y < layout.height; y += dy)
                appendRow(raw, layout, y, x0, dx);
        }
    }

    std::vector<std::uint8_t> file { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::vector<std::uint8_t> header;
    putBE32(header, layout.width);
    putBE32(header, layout.height);
    header.insert(header.end(), { static_cast<std::uint8_t>(layout.bitDepth), layout.colorType, 0, 0, std::uint8_t(layout.interlaced ? 1 : 0) });
    appendChunk(file, "IHDR", header);
    if (!layout.palette.empty()) {
        std::vector<std::uint8_t> entries;
        for (auto& entry : layout.palette)
            entries.insert(entries.end(), entry.begin(), entry.end());
        appendChunk(file, "PLTE", entries);
    }
    if (!layout.transparency.empty())
        appendChunk(file, "tRNS", layout.transparency);
    appendChunk(file, "IDAT", zlibStored(raw));
    appendChunk(file, "IEND", {});
    return file;
}

} // namespace handmade
