#pragma once
// Internal: decodes the packets of one audio stream to interleaved float PCM (−1 ... 1) at the
// stream's own rate and channel count. One thread at a time.
#include <AVFoundation/media/FFmpeg.h>
#include <AVFoundation/media/MovieReader.h>

#include <vector>

namespace media {

// Errors: Codec (no decoder for the stream, or a sample format the engine does not convert).
// Damaged packets are skipped.
MediaResult<DecodedAudio> decodeAudio(const AVCodecParameters& parameters, const std::vector<EncodedPacket>& packets);

} // namespace media
