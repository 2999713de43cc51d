#pragma once
// Media types and file types, spelled as the device spells them. Both are plain strings on the
// device (NSString constants), so they stay strings here and compare by value.
#include <string>
#include <string_view>

// (No AVMediaType alias: FFmpeg's enum of that name shares the platform's translation units.)
inline constexpr const char* AVMediaTypeVideo = "vide";
inline constexpr const char* AVMediaTypeAudio = "soun";

using AVFileType = std::string;
inline constexpr const char* AVFileTypeQuickTimeMovie = "com.apple.quicktime-movie";
inline constexpr const char* AVFileTypeMPEG4 = "public.mpeg-4";
