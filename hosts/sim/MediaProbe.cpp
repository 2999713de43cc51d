/*
 * Runs ffprobe and ffmpeg through the shell and turns their standard output into sizes, durations,
 * stream kinds and raw pixels. Both public functions quote the file name, run one command and
 * check the shape of what comes back before using it. decodeFrame calls probeMedia first, because
 * raw video carries no header and its dimensions must be known beforehand.
 */
#include "MediaProbe.h"

#include <common/Json.h>

#include <cmath>
#include <cstdio>
#include <sys/wait.h>

namespace {

// Inside single quotes the shell leaves everything alone except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The command's standard output; nothing when it cannot run or exits with a failure.
std::optional<std::string> run(const std::string& command, std::string* error)
{
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        if (error)
            *error = "cannot run: " + command;
        return std::nullopt;
    }
    std::string output;
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = ::pclose(pipe);
    // Output already read is dropped if the command failed, so a partial result never passes for a
    // whole one. A command that did not exit normally is shown as status -1.
    if (status != 0) {
        if (error)
            *error = "failed (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "): " + command;
        return std::nullopt;
    }
    return output;
}

// ffprobe writes some numbers, such as the duration, as JSON strings, so both forms are accepted.
// A missing value gives 0, which is how a still image gets its duration of 0.
double numberIn(const JsonValue* value)
{
    if (!value)
        return 0;
    if (auto* n = value->asNumber())
        return *n;
    if (auto* s = value->asString())
        return std::atof(s->c_str());
    return 0;
}

} // namespace

std::optional<std::vector<int>> DecodedFrame::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return std::nullopt;
    // Rows are packed without padding, three bytes a pixel: in a frame 4 wide, (1, 2) starts at (2
    // * 4 + 1) * 3 = 27.
    std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return std::vector<int> { rgb[at], rgb[at + 1], rgb[at + 2] };
}

std::optional<ProbedMedia> probeMedia(const std::filesystem::path& file, std::string* error)
{
    auto output = run("ffprobe -v error -show_entries stream=codec_type,width,height:stream_side_data=rotation:format=duration -of json "
            + shellQuoted(file.string()),
        error);
    if (!output)
        return std::nullopt;
    auto json = JsonValue::parse(*output);
    const JsonValue* streams = json ? json->find("streams") : nullptr;
    if (!streams || !streams->asArray()) {
        if (error)
            *error = "ffprobe gave no streams for " + file.string();
        return std::nullopt;
    }
    ProbedMedia media;
    if (const JsonValue* format = json->find("format"))
        media.duration = numberIn(format->find("duration"));
    bool sized = false;
    for (const auto& stream : *streams->asArray()) {
        const JsonValue* type = stream.find("codec_type");
        // A stream without a type is kept as an empty string, so the list still matches the file's
        // order.
        media.streams.push_back(type && type->asString() ? *type->asString() : "");
        if (sized || media.streams.back() != "video")
            continue;
        sized = true;
        media.width = static_cast<int>(numberIn(stream.find("width")));
        media.height = static_cast<int>(numberIn(stream.find("height")));
        double rotation = 0;
        if (const JsonValue* sideData = stream.find("side_data_list"); sideData && sideData->asArray())
            for (const auto& entry : *sideData->asArray())
                rotation += numberIn(entry.find("rotation"));
        // A quarter turn either way swaps the sides: -90 and 270 both leave 90 after the
        // remainder, while 180 leaves 0 and keeps the size.
        if (std::lround(std::fabs(rotation)) % 180 == 90)
            std::swap(media.width, media.height);
    }
    return media;
}

std::optional<DecodedFrame> decodeFrame(const std::filesystem::path& file, double seconds, std::string* error)
{
    auto media = probeMedia(file, error);
    if (!media)
        return std::nullopt;
    // A still image has no timeline to seek in: ffmpeg gives nothing for one asked to seek.
    std::string seek;
    // Written to the millisecond, so 1.5 becomes "1.500". Placed before -i, the option seeks in
    // the input.
    if (seconds > 0) {
        char at[32];
        std::snprintf(at, sizeof at, "%.3f", seconds);
        seek = std::string(" -ss ") + at;
    }
    auto output = run("ffmpeg -v error" + seek + " -i " + shellQuoted(file.string())
            + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -",
        error);
    if (!output)
        return std::nullopt;
    DecodedFrame frame { media->width, media->height, {} };
    // Three bytes a pixel must fill the frame exactly: 640 x 480 needs 921600 bytes. This also
    // rejects empty output, and DecodedFrame::pixel relies on it to index without checking the
    // buffer's length.
    if (output->size() != static_cast<std::size_t>(frame.width) * frame.height * 3) {
        if (error)
            *error = "ffmpeg gave " + std::to_string(output->size()) + " bytes for a " + std::to_string(frame.width) + " x "
                + std::to_string(frame.height) + " frame of " + file.string();
        return std::nullopt;
    }
    frame.rgb.assign(output->begin(), output->end());
    return frame;
}
