#pragma once
// Container choice and encoder settings shared by the movie writer and the exporter.
#include <string>

enum class ContainerFormat {
    ByExtension, // ".mp4" / ".m4v" -> MPEG-4, anything else -> QuickTime
    QuickTime,   // .mov, whatever the file is called (AVFileTypeQuickTimeMovie)
    MPEG4,
};

// H.264 settings. `preset` and `crf` are libx264's; a fallback encoder (no libx264 in the
// FFmpeg build) ignores them and uses a bit rate instead. `threads` 0 lets the encoder choose
// from the CPUs this process may run on.
struct VideoEncoderSettings {
    std::string preset = "veryfast";
    int crf = 20;
    int threads = 0;
    int keyframeInterval = 0; // frames; 0 = the encoder's default
};
