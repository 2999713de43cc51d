#pragma once
// Tiny media files for the library's tests: just enough header for the probe to recognise
// them (no decodable pixels or frames), plus a throw-away device root.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <CoreGraphics/CGImage.h>
#include <ImageIO/JPEGCodec.h>
#include <ImageIO/PNGCodec.h>

#include <support/TemporaryFolder.h>

#include <gtest/gtest.h>
#include <stdlib.h>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

inline void be16(Bytes& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

inline void be32(Bytes& out, std::uint32_t v)
{
    be16(out, v >> 16);
    be16(out, v & 0xFFFF);
}

inline void append(Bytes& out, std::initializer_list<std::uint8_t> bytes) { out.insert(out.end(), bytes); }
inline void append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
inline void append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// SOI, an optional big-endian Exif block with an orientation tag, a baseline frame header, a
// scan header and EOI.
inline Bytes jpeg(std::uint32_t width, std::uint32_t height, std::uint32_t orientation = 0)
{
    Bytes out { 0xFF, 0xD8 };
    if (orientation) {
        Bytes exif;
        append(exif, std::string("Exif\0\0", 6));
        append(exif, std::string("MM"));
        be16(exif, 42);
        be32(exif, 8);      // IFD0 right after the TIFF header
        be16(exif, 1);      // one entry
        be16(exif, 0x0112); // orientation
        be16(exif, 3);      // SHORT
        be32(exif, 1);
        be16(exif, orientation);
        be16(exif, 0);
        be32(exif, 0);      // no next IFD
        append(out, { 0xFF, 0xE1 });
        be16(out, std::uint32_t(exif.size() + 2));
        append(out, exif);
    }
    append(out, { 0xFF, 0xC0 });
    be16(out, 17);
    out.push_back(8);
    be16(out, height);
    be16(out, width);
    append(out, { 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1 });
    append(out, { 0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0x11, 3, 0x11, 0, 0x3F, 0, 0x12, 0x34, 0xFF, 0xD9 });
    return out;
}

inline Bytes png(std::uint32_t width, std::uint32_t height)
{
    Bytes out { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    be32(out, 13);
    append(out, std::string("IHDR"));
    be32(out, width);
    be32(out, height);
    append(out, { 8, 6, 0, 0, 0 });
    be32(out, 0); // CRC, not checked by the probe
    be32(out, 0);
    append(out, std::string("IEND"));
    be32(out, 0);
    return out;
}

// A opaque picture with a different colour in every pixel, so a decode that mixes rows up shows.
inline Ref<CGImage> picture(std::size_t width, std::size_t height)
{
    std::vector<std::uint8_t> rgba(4 * width * height);
    for (std::size_t i = 0; i < width * height; ++i) {
        rgba[4 * i] = std::uint8_t(40 * (i % width));
        rgba[4 * i + 1] = std::uint8_t(60 * (i / width));
        rgba[4 * i + 2] = 128;
        rgba[4 * i + 3] = 255;
    }
    return CGImage::create(width, height, std::move(rgba));
}

// Complete, decodable files made with ImageIO.
inline Bytes encodedJPEG(std::size_t width, std::size_t height, std::optional<CGImagePropertyOrientation> orientation = std::nullopt)
{
    imageio::JPEGEncodeOptions options;
    options.orientation = orientation;
    auto bytes = imageio::encodeJPEG(*picture(width, height), options);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? bytes.value() : Bytes {};
}

inline Bytes encodedPNG(std::size_t width, std::size_t height)
{
    auto bytes = imageio::encodePNG(*picture(width, height));
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? bytes.value() : Bytes {};
}

inline Bytes atom(const std::string& type, const Bytes& body)
{
    Bytes out;
    be32(out, std::uint32_t(body.size() + 8));
    append(out, type);
    append(out, body);
    return out;
}

struct Movie {
    std::uint32_t width = 4;
    std::uint32_t height = 3;
    std::uint32_t timescale = 600;
    std::uint32_t duration = 1200;   // in timescale units
    bool quarterTurn = false;        // display matrix rotating by 90 degrees
    bool headerLast = false;         // moov after mdat, as a recorder writes it
    bool withVideoTrack = true;
};

// ftyp, mdat and moov (mvhd, and one trak with tkhd and mdia/hdlr).
inline Bytes movie(const Movie& m = {})
{
    Bytes mvhd { 0, 0, 0, 0 };
    be32(mvhd, 0);
    be32(mvhd, 0);
    be32(mvhd, m.timescale);
    be32(mvhd, m.duration);
    mvhd.resize(mvhd.size() + 80, 0);

    Bytes tkhd { 0, 0, 0, 7 };
    for (int i = 0; i < 5; ++i)
        be32(tkhd, i == 2 ? 1 : 0); // times, track id 1, reserved, duration
    tkhd.resize(tkhd.size() + 16, 0); // reserved, layer, group, volume, reserved
    const std::uint32_t one = 0x10000, minusOne = 0xFFFF0000;
    const std::uint32_t matrix[9] = { m.quarterTurn ? 0 : one, m.quarterTurn ? one : 0, 0, m.quarterTurn ? minusOne : 0,
        m.quarterTurn ? 0 : one, 0, 0, 0, 0x40000000 };
    for (auto v : matrix)
        be32(tkhd, v);
    be32(tkhd, m.width << 16);
    be32(tkhd, m.height << 16);

    Bytes hdlr { 0, 0, 0, 0 };
    be32(hdlr, 0);
    append(hdlr, std::string(m.withVideoTrack ? "vide" : "soun"));
    hdlr.resize(hdlr.size() + 13, 0);

    Bytes trak = atom("trak", [&] {
        Bytes body = atom("tkhd", tkhd);
        append(body, atom("mdia", atom("hdlr", hdlr)));
        return body;
    }());
    Bytes moov = atom("moov", [&] {
        Bytes body = atom("mvhd", mvhd);
        append(body, trak);
        return body;
    }());
    Bytes ftyp;
    append(ftyp, std::string("qt  "));
    be32(ftyp, 0);
    append(ftyp, std::string("qt  "));
    Bytes out = atom("ftyp", ftyp);
    const Bytes mdat = atom("mdat", Bytes(64, 0xAB));
    append(out, m.headerLast ? mdat : moov);
    append(out, m.headerLast ? moov : mdat);
    return out;
}

inline void writeFile(const std::filesystem::path& file, const Bytes& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

using ::TemporaryFolder;

} // namespace fixtures
