/*
 * Identifies a JPEG, PNG or QuickTime/MPEG-4 file by walking its header structures, and extracts
 * the displayed size and duration. The parsers read through the Bytes interface, so the same code
 * serves a memory span, a file stream and a descriptor; the three public probe functions differ
 * only in the Bytes they build. Each parser starts from offset 0 and returns nothing at the first
 * mismatch, which lets probe() try the next one. Offsets found in the data are not checked before
 * use: Bytes::read fails when they lead past the end, and the parsers give up on that.
 */
#include <Photos/store/MediaProbe.h>

#include <array>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <vector>

namespace photos {

namespace {

// Random access to the bytes being probed, bounds-checked: a read past the end fails.
class Bytes {
public:
    virtual ~Bytes() = default;
    virtual std::uint64_t size() const = 0;
    virtual bool read(std::uint64_t offset, void* out, std::size_t count) = 0;

    bool u8(std::uint64_t offset, std::uint8_t& v) { return read(offset, &v, 1); }
    bool be16(std::uint64_t offset, std::uint32_t& v)
    {
        std::array<std::uint8_t, 2> b {};
        if (!read(offset, b.data(), 2))
            return false;
        v = (std::uint32_t(b[0]) << 8) | b[1];
        return true;
    }
    bool be32(std::uint64_t offset, std::uint32_t& v)
    {
        std::array<std::uint8_t, 4> b {};
        if (!read(offset, b.data(), 4))
            return false;
        v = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
        return true;
    }
    bool be64(std::uint64_t offset, std::uint64_t& v)
    {
        std::uint32_t hi = 0, lo = 0;
        if (!be32(offset, hi) || !be32(offset + 4, lo))
            return false;
        v = (std::uint64_t(hi) << 32) | lo;
        return true;
    }
};

// Keeps a view, not a copy, so the bytes behind the span must outlive this object.
class MemoryBytes final : public Bytes {
public:
    explicit MemoryBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes) { }
    std::uint64_t size() const override { return m_bytes.size(); }
    bool read(std::uint64_t offset, void* out, std::size_t count) override
    {
        // The remaining size is subtracted rather than offset and count added, since a sum could
        // wrap around for a huge offset. With 10 bytes, offset 8 and count 3, the test is 3 > 2
        // and the read fails.
        if (offset > m_bytes.size() || count > m_bytes.size() - offset)
            return false;
        std::copy_n(m_bytes.data() + offset, count, static_cast<std::uint8_t*>(out));
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

class FileBytes final : public Bytes {
public:
    FileBytes(std::ifstream& in, std::uint64_t size) : m_in(in), m_size(size) { }
    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, void* out, std::size_t count) override
    {
        if (offset > m_size || count > m_size - offset)
            return false;
        // A short read leaves the stream's eof and fail bits set, and reads after it would fail
        // too; clearing them first makes each read independent of the last.
        m_in.clear();
        m_in.seekg(std::streamoff(offset));
        m_in.read(static_cast<char*>(out), std::streamsize(count));
        return m_in.gcount() == std::streamsize(count);
    }

private:
    std::ifstream& m_in;
    std::uint64_t m_size;
};

class DescriptorBytes final : public Bytes {
public:
    DescriptorBytes(int fd, std::uint64_t size) : m_fd(fd), m_size(size) { }
    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, void* out, std::size_t count) override
    {
        if (offset > m_size || count > m_size - offset)
            return false;
        auto* bytes = static_cast<std::uint8_t*>(out);
        // Both the buffer pointer and the file offset move on after a partial read. A result of 0
        // means the file is now shorter than the size taken at the start, so the read fails.
        while (count > 0) {
            const ssize_t n = ::pread(m_fd, bytes, count, off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes += n, offset += std::uint64_t(n), count -= std::size_t(n);
        }
        return true;
    }

private:
    int m_fd;
    std::uint64_t m_size;
};

// --- PNG ---------------------------------------------------------------------------------

std::optional<MediaInfo> probePNG(Bytes& in)
{
    static constexpr std::array<std::uint8_t, 8> signature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::array<std::uint8_t, 8> head {};
    std::array<char, 4> type {};
    std::uint32_t length = 0, width = 0, height = 0;
    if (!in.read(0, head.data(), 8) || head != signature)
        return std::nullopt;
    // The first chunk sits right after the 8 signature bytes: its length at 8, its type at 12 and
    // its data at 16. IHDR data is 13 bytes long by definition, beginning with width and height.
    if (!in.be32(8, length) || !in.read(12, type.data(), 4) || std::string(type.data(), 4) != "IHDR" || length != 13)
        return std::nullopt;
    // PNG limits dimensions to 31 bits, and zero is not a valid size.
    if (!in.be32(16, width) || !in.be32(20, height) || width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return std::nullopt;
    return MediaInfo { MediaKind::image, MediaFormat::png, long(width), long(height), 0 };
}

// --- JPEG --------------------------------------------------------------------------------

// The orientation tag (0x0112) of IFD0 in an APP1 "Exif" segment starting at `at` (after the
// segment length), or 1 when there is none or the block is malformed.
std::uint32_t exifOrientation(Bytes& in, std::uint64_t at, std::uint64_t length)
{
    std::array<char, 6> id {};
    // 6 bytes of identifier and the 8-byte TIFF header are the least a usable block can hold. The
    // explicit length 6 keeps the two NULs in the comparison; a plain string literal would end
    // before them.
    if (length < 6 + 8 || !in.read(at, id.data(), 6) || std::string(id.data(), 6) != std::string("Exif\0\0", 6))
        return 1;
    const std::uint64_t tiff = at + 6;
    const std::uint64_t end = at + length;
    std::array<char, 2> order {};
    if (!in.read(tiff, order.data(), 2))
        return 1;
    const bool little = order[0] == 'I' && order[1] == 'I';
    if (!little && !(order[0] == 'M' && order[1] == 'M'))
        return 1;
    auto u16 = [&](std::uint64_t offset, std::uint32_t& v) {
        std::array<std::uint8_t, 2> b {};
        // Offsets come from the file itself, so they are held to the segment's end here; otherwise
        // a bad one could pick up bytes of a later segment.
        if (offset + 2 > end || !in.read(offset, b.data(), 2))
            return false;
        v = little ? (b[0] | (std::uint32_t(b[1]) << 8)) : ((std::uint32_t(b[0]) << 8) | b[1]);
        return true;
    };
    auto u32 = [&](std::uint64_t offset, std::uint32_t& v) {
        std::uint32_t a = 0, b = 0;
        if (!u16(offset, a) || !u16(offset + 2, b))
            return false;
        // The half read first is the low one in "II" order and the high one in "MM" order. The
        // value 8 is stored as 08 00 00 00 or 00 00 00 08, and both give 8.
        v = little ? (a | (b << 16)) : ((a << 16) | b);
        return true;
    };
    std::uint32_t ifd = 0, count = 0;
    // TIFF offsets count from the byte-order mark, not from the start of the file or segment,
    // hence the `tiff +`.
    if (!u32(tiff + 4, ifd) || !u16(tiff + ifd, count))
        return 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A directory is a 2-byte count followed by 12-byte entries. With ifd = 8, entry 0 lies at
        // tiff + 10 and entry 1 at tiff + 22. A count larger than the block ends in a failed u16
        // and the default of 1.
        const std::uint64_t entry = tiff + ifd + 2 + 12 * std::uint64_t(i);
        std::uint32_t tag = 0, value = 0;
        if (!u16(entry, tag))
            return 1;
        if (tag == 0x0112)
            return u16(entry + 8, value) && value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

std::optional<MediaInfo> probeJPEG(Bytes& in)
{
    std::uint8_t a = 0, b = 0;
    if (!in.u8(0, a) || !in.u8(1, b) || a != 0xFF || b != 0xD8)
        return std::nullopt;
    std::uint32_t orientation = 1;
    std::uint64_t at = 2;
    // At the top of each pass `at` points to the 0xFF that introduces a marker. It grows on every
    // pass, so the loop ends at a frame header, at a malformed byte or at the end of the data.
    for (;;) {
        std::uint8_t marker = 0;
        if (!in.u8(at, a) || a != 0xFF)
            return std::nullopt;
        // Fill bytes: any number of 0xFF may precede a marker.
        do {
            if (!in.u8(++at, marker))
                return std::nullopt;
        } while (marker == 0xFF);
        ++at;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // stand-alone markers carry no length
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // end of image or a scan before any frame header
        std::uint32_t length = 0;
        // The length counts its own two bytes, so anything below 2 is malformed. It also makes `at
        // += length` land on the next marker: a length of 16 means 14 bytes of payload.
        if (!in.be16(at, length) || length < 2)
            return std::nullopt;
        // C0 to CF are start-of-frame markers except for C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic coding conditioning), whose payload holds no picture size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (marker == 0xE1)
            orientation = exifOrientation(in, at + 2, length - 2);
        if (frame) {
            std::uint32_t height = 0, width = 0;
            // From `at`, a frame header has 2 bytes of length, 1 of sample precision, 2 of height
            // and 2 of width, so height comes before width.
            if (length < 8 || !in.be16(at + 3, height) || !in.be16(at + 5, width) || width == 0 || height == 0)
                return std::nullopt;
            if (orientation >= 5)
                std::swap(width, height);
            return MediaInfo { MediaKind::image, MediaFormat::jpeg, long(width), long(height), 0 };
        }
        at += length;
    }
}

// --- QuickTime / MPEG-4 ------------------------------------------------------------------

struct Atom {
    std::string type;
    std::uint64_t body;  // offset of the first byte after the header
    std::uint64_t end;   // one past the last byte
};

// Calls `visit` for each atom in [begin, end); stops early when it returns false. False when
// the atoms do not tile the range (a truncated or garbled file).
bool forEachAtom(Bytes& in, std::uint64_t begin, std::uint64_t end, const std::function<bool(const Atom&)>& visit)
{
    std::uint64_t at = begin;
    while (at < end) {
        std::uint32_t size32 = 0;
        std::array<char, 4> type {};
        if (end - at < 8 || !in.be32(at, size32) || !in.read(at + 4, type.data(), 4))
            return false;
        // An ordinary atom has an 8-byte header of size and type, and the size includes that
        // header. At offset 0 with size 24, the body is 8 to 24. A 32-bit size of 1 means the real
        // size follows the type as 64 bits, which makes the header 16 bytes.
        std::uint64_t size = size32;
        std::uint64_t header = 8;
        if (size32 == 1) {
            if (!in.be64(at + 8, size))
                return false;
            header = 16;
        } else if (size32 == 0) {
            size = end - at; // extends to the end of its container
        }
        // A size smaller than its own header is refused, which guarantees that `at` advances and
        // the loop ends. Comparing with `end - at` keeps an atom inside its container without
        // adding two large numbers.
        if (size < header || size > end - at)
            return false;
        // Stopping on request counts as success, so a caller that stops early learns nothing about
        // the atoms after that point.
        if (!visit(Atom { std::string(type.data(), 4), at + header, at + size }))
            return true;
        at += size;
    }
    return true;
}

// Returns the first direct child of the given type and does not look deeper. The walk's result is
// ignored: a match found before a garbled sibling is still good, and garbling before any match
// leaves `found` empty.
std::optional<Atom> child(Bytes& in, const Atom& parent, const char* type)
{
    std::optional<Atom> found;
    forEachAtom(in, parent.body, parent.end, [&](const Atom& atom) {
        if (atom.type == type)
            found = atom;
        return !found;
    });
    return found;
}

struct TrackSize {
    long width = 0;
    long height = 0;
};

// The display size of a video track (trak atom), or none for a track of another kind.
std::optional<TrackSize> videoTrackSize(Bytes& in, const Atom& trak)
{
    auto mdia = child(in, trak, "mdia");
    auto hdlr = mdia ? child(in, *mdia, "hdlr") : std::nullopt;
    std::array<char, 4> handler {};
    // The handler type follows 4 bytes of version/flags and another 4-byte field, hence body + 8.
    if (!hdlr || !in.read(hdlr->body + 8, handler.data(), 4) || std::string(handler.data(), 4) != "vide")
        return std::nullopt;
    auto tkhd = child(in, trak, "tkhd");
    std::uint8_t version = 0;
    if (!tkhd || !in.u8(tkhd->body, version))
        return std::nullopt;
    // After version/flags: times and ids (20 bytes in version 0, 32 in version 1), then 8
    // reserved, layer, group, volume, reserved (8), the 3 x 3 matrix (36) and the size.
    const std::uint64_t matrix = tkhd->body + 4 + (version == 1 ? 32 : 20) + 16;
    std::uint32_t ma = 0, mb = 0, mc = 0, md = 0, width = 0, height = 0;
    // In version 0 the matrix starts at body + 40 and the size at body + 76; in version 1 both lie
    // 12 bytes later. The 44 bytes required cover the 36-byte matrix plus two 4-byte sizes.
    // Entries are row by row, three to a row, so c and d sit at 12 and 16, after the unused third
    // entry.
    if (matrix + 44 > tkhd->end || !in.be32(matrix, ma) || !in.be32(matrix + 4, mb) || !in.be32(matrix + 12, mc) || !in.be32(matrix + 16, md)
        || !in.be32(matrix + 36, width) || !in.be32(matrix + 40, height))
        return std::nullopt;
    // Sizes are 16.16 fixed point and the shift drops the fraction: 0x07800000 >> 16 is 1920. A
    // half turn keeps its diagonal entries and is therefore not swapped below.
    TrackSize size { long(width >> 16), long(height >> 16) };
    // A quarter turn leaves the diagonal empty and puts the picture's width upright.
    if (ma == 0 && md == 0 && mb != 0 && mc != 0)
        std::swap(size.width, size.height);
    return size;
}

std::optional<MediaInfo> probeMovie(Bytes& in)
{
    std::optional<Atom> moov;
    bool sawMovieAtom = false;
    // The walk covers the whole top level, since moov may come after mdat. It reads atom headers
    // and steps over the bodies, so a large mdat costs no more than a small one.
    const bool tiled = forEachAtom(in, 0, in.size(), [&](const Atom& atom) {
        static const std::array<const char*, 8> known { "ftyp", "moov", "mdat", "free", "skip", "wide", "uuid", "pnot" };
        bool isKnown = false;
        for (auto* k : known)
            isKnown = isKnown || atom.type == k;
        // After a known first atom, unknown types are accepted and skipped. Stopping here leaves
        // `moov` empty, and that is what rejects the file, because an early stop still returns
        // true.
        if (!isKnown && !sawMovieAtom)
            return false; // the first atom must look like a movie's
        sawMovieAtom = true;
        if (atom.type == "moov")
            moov = atom;
        return true;
    });
    if (!tiled || !moov)
        return std::nullopt;
    auto mvhd = child(in, *moov, "mvhd");
    std::uint8_t version = 0;
    if (!mvhd || !in.u8(mvhd->body, version))
        return std::nullopt;
    std::uint32_t timescale = 0;
    std::uint64_t duration = 0;
    // Version 1 widens the two timestamps and the duration to 64 bits, which moves the timescale
    // from body + 12 to body + 20. The timescale itself stays 32 bits.
    if (version == 1) {
        if (!in.be32(mvhd->body + 20, timescale) || !in.be64(mvhd->body + 24, duration))
            return std::nullopt;
    } else {
        std::uint32_t d = 0;
        if (!in.be32(mvhd->body + 12, timescale) || !in.be32(mvhd->body + 16, d))
            return std::nullopt;
        duration = d;
    }
    // The timescale is the divisor below, in units per second: a duration of 1500 at timescale 600
    // is 2.5 seconds.
    if (timescale == 0)
        return std::nullopt;
    MediaInfo info { MediaKind::video, MediaFormat::quickTime, 0, 0, double(duration) / double(timescale) };
    // Tracks of other kinds yield no size and the walk goes on; the first one that yields a size
    // ends it. If there is none, the 0 x 0 set above stays.
    forEachAtom(in, moov->body, moov->end, [&](const Atom& atom) {
        if (atom.type != "trak")
            return true;
        if (auto size = videoTrackSize(in, atom)) {
            info.pixelWidth = size->width;
            info.pixelHeight = size->height;
            return false;
        }
        return true;
    });
    return info;
}

std::optional<MediaInfo> probe(Bytes& in)
{
    if (auto info = probeJPEG(in))
        return info;
    if (auto info = probePNG(in))
        return info;
    return probeMovie(in);
}

} // namespace

const char* fileExtension(MediaFormat format)
{
    switch (format) {
    case MediaFormat::jpeg:
        return "JPG";
    case MediaFormat::png:
        return "PNG";
    case MediaFormat::quickTime:
        return "MOV";
    }
    // Reached only by a value outside the enumerators; each named format has returned by now.
    return "";
}

std::optional<MediaInfo> probeMedia(std::span<const std::uint8_t> bytes)
{
    MemoryBytes in(bytes);
    return probe(in);
}

std::optional<MediaInfo> probeMediaFile(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    auto size = std::filesystem::file_size(file, ec);
    std::ifstream stream(file, std::ios::binary);
    // One test covers both a failed file_size and a failed open, so the size is not used before it
    // is known to be valid.
    if (ec || !stream)
        return std::nullopt;
    FileBytes in(stream, size);
    return probe(in);
}

std::optional<MediaInfo> probeMediaDescriptor(int fd)
{
    struct stat st;
    // Only regular files pass: st_size is used as the bound for the reads, and for a pipe or
    // device it does not describe the readable data.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    DescriptorBytes in(fd, std::uint64_t(st.st_size));
    return probe(in);
}

} // namespace photos
