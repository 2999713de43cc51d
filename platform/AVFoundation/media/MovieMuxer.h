#pragma once
// Internal: one output movie file. Creates the file, holds its streams, interleaves and writes
// packets, and writes the index at finish(). Its I/O goes through our own file callbacks, so a
// failed write (disk full, I/O error) or an injected failure surfaces as an error result of the
// write that met it, or of finish(). After a failure the muxer refuses further writes; the
// partial file stays on disk for the caller to keep or delete.
//
// One thread at a time.
#include <AVFoundation/media/FFmpeg.h>
#include <AVFoundation/media/MovieFile.h>
#include <AVFoundation/media/MovieFormat.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace media {

class MovieMuxer {
public:
    // Writes through `file`'s descriptor (ByExtension looks at its name).
    static MediaResult<std::unique_ptr<MovieMuxer>> create(const MovieFile& file, ContainerFormat container);
    // A new host file (MovieFile::writeHost).
    static MediaResult<std::unique_ptr<MovieMuxer>> create(const std::string& hostPath, ContainerFormat container);
    ~MovieMuxer();

    bool needsGlobalHeader() const;
    // A stream for an encoder's output; its parameters are copied from the opened encoder.
    MediaResult<AVStream*> addStream(const AVCodecContext& encoder);
    // A stream that carries packets copied unchanged from a source stream.
    MediaResult<AVStream*> addCopiedStream(const AVCodecParameters& parameters, AVRational timeBase);
    // True when this container can hold packets of `codec` as they are (so a copied stream of it
    // can be added).
    bool canCarry(AVCodecID codec) const;

    // After all streams are added. Writes the file header.
    MediaStatus start();
    // `packet` timestamps are in `from`; they are rescaled to the stream's time base. The packet
    // is consumed (unreferenced) whatever the outcome.
    MediaStatus write(AVPacket& packet, AVStream* stream, AVRational from);
    // Flushes interleaving, writes the index and closes the file.
    MediaStatus finish();

    // From now on every write to the file fails with "No space left on device", as on a full disk.
    void injectWriteFailure() { m_failWrites = true; }

private:
    MovieMuxer() = default;
    static int writeCallback(void* opaque, std::uint8_t* data, int size); // FFmpeg 5 passes a non-const buffer
    static std::int64_t seekCallback(void* opaque, std::int64_t offset, int whence);
    MediaStatus failed(const char* what, int code);

    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;
    MovieFile m_file;
    std::int64_t m_position = 0; // of the next write
    bool m_open = false;
    std::atomic<bool> m_failWrites { false };
    bool m_started = false;
    bool m_finished = false;
    std::optional<MediaError> m_error;
};

} // namespace media
