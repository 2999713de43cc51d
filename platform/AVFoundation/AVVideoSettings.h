/*
 * Output settings are plain string pairs; the two names for each codec share one value, so either
 * spelling compares equal as a string.
 */
#pragma once
// Keys and values of output settings dictionaries.
#include <map>
#include <string>

using AVOutputSettings = std::map<std::string, std::string>;
inline constexpr const char* AVVideoCodecKey = "AVVideoCodecKey";
inline constexpr const char* AVVideoCodecJPEG = "jpeg";
inline constexpr const char* AVVideoCodecH264 = "avc1";
inline constexpr const char* AVVideoCodecTypeJPEG = "jpeg";
inline constexpr const char* AVVideoCodecTypeH264 = "avc1";
