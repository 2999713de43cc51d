#include "MediaInputs.h"

#include <AVFoundation/media/MovieWriter.h>
#include <AVFoundation/media/SyntheticCamera.h>
#include <AVFoundation/media/SyntheticMicrophone.h>

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace mediabench {

const std::string& scratchFolder()
{
    // Removed when the process exits, after every benchmark has finished with it.
    struct Folder {
        std::string path;
        Folder()
            : path((std::filesystem::temp_directory_path() / ("tavik-media-bench-" + std::to_string(::getpid()))).string())
        {
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

bool pinToTwoCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    CPU_SET(1, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

const ExportInputs& exportInputs()
{
    static const ExportInputs inputs = [] {
        ExportInputs in;
        const std::string movie = scratchFolder() + "/in.mov";
        MovieWriterSettings settings;
        settings.width = in.width;
        settings.height = in.height;
        settings.frameRate = 30;
        auto writer = MovieWriter::open(movie, settings);
        auto camera = SyntheticCamera::make(in.width, in.height, "BACK");
        SyntheticMicrophone microphone(settings.audioSampleRate);
        if (!writer || !camera)
            return in;
        for (int i = 0; i < 300; ++i) {
            const double t = i / 30.0;
            auto samples = microphone.samples(t, 1 / 30.0);
            if (!writer.value()->appendVideoFrame(*camera->frameAt(t), t) || !writer.value()->appendAudio(samples.data(), samples.size(), t))
                return in;
        }
        if (!writer.value()->finish())
            return in;

        // Transparent everywhere except an opaque 200 x 120 patch near the top left.
        const std::string rgba = scratchFolder() + "/overlay.rgba";
        {
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(in.width) * in.height * 4, 0);
            for (int y = 100; y < 220; ++y)
                for (int x = 80; x < 280; ++x) {
                    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * in.width + x) * 4];
                    p[0] = 255, p[1] = 64, p[2] = 32, p[3] = 255;
                }
            std::ofstream(rgba, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        }
        const std::string png = scratchFolder() + "/overlay.png";
        if (!run("ffmpeg -y -v error -f rawvideo -pix_fmt rgba -s " + std::to_string(in.width) + "x" + std::to_string(in.height)
                + " -i " + rgba + " -frames:v 1 " + png))
            return in;
        in.movie = movie;
        in.overlayRGBA = rgba;
        in.overlayPNG = png;
        return in;
    }();
    return inputs;
}

const ExportInputs* exportInputsOnTwoCores(benchmark::State& state)
{
    const ExportInputs& inputs = exportInputs();
    if (inputs.movie.empty()) {
        state.SkipWithError("could not make the input clip");
        return nullptr;
    }
    if (!pinToTwoCores()) {
        state.SkipWithError("cannot pin to CPUs 0 and 1");
        return nullptr;
    }
    return &inputs;
}

} // namespace mediabench
