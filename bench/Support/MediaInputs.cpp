/*
 * Makes the input files for the export benchmarks and provides the means to pin work to two cores
 * and count its CPU time. exportInputs builds a clip and an overlay once per process inside
 * scratchFolder. exportInputsOnTwoCores is the entry for a benchmark: it gets those inputs, then
 * pins the caller to the cores that onBenchCores also gives to outside commands, so both sides run
 * on the same pair.
 */
#include "MediaInputs.h"

#include <AVFoundation/media/MovieWriter.h>
#include <AVFoundation/media/SyntheticCamera.h>
#include <AVFoundation/media/SyntheticMicrophone.h>

#include <sched.h>
#include <sys/resource.h>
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
        // The process id in the name keeps programs running at the same time apart.
        std::string path;
        Folder()
            : path((std::filesystem::temp_directory_path() / ("tavik-media-bench-" + std::to_string(::getpid()))).string())
        {
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            // With an error_code remove_all reports failure without throwing; an exception leaving
            // a destructor would end the process.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

std::string benchCores()
{
    const char* chosen = std::getenv("TAVIK_BENCH_CPUS");
    int a = 0, b = 0;
    char comma = 0;
    // Needs two different, non-negative numbers with a comma between: "2,3" is taken, while "2-3"
    // and "2,2" fall back to "0,1". The answer is rebuilt from the numbers, so only digits and the
    // comma reach the command line.
    if (chosen && std::sscanf(chosen, "%d%c%d", &a, &comma, &b) == 3 && comma == ',' && a >= 0 && b >= 0 && a != b)
        return std::to_string(a) + "," + std::to_string(b);
    return "0,1";
}

bool pinToTwoCores()
{
    int a = 0, b = 1;
    // A core number of CPU_SETSIZE or more has no place in a cpu_set_t.
    if (std::sscanf(benchCores().c_str(), "%d,%d", &a, &b) != 2 || a >= CPU_SETSIZE || b >= CPU_SETSIZE)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(a, &set);
    CPU_SET(b, &set);
    // Pid 0 means the calling thread; threads and processes it starts later inherit the mask.
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

std::string onBenchCores(const std::string& command)
{
    return "taskset -c " + benchCores() + " " + command;
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

namespace {
// User plus system time. For RUSAGE_CHILDREN the kernel counts only children that have ended and
// been waited for.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
} // namespace

double processCPUSeconds() { return cpuSeconds(RUSAGE_SELF); }
double childrenCPUSeconds() { return cpuSeconds(RUSAGE_CHILDREN); }

const ExportInputs& exportInputs()
{
    // Runs once, so a failure is remembered and not tried again. Early returns leave the paths
    // empty, which is how callers recognise it.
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
        // 300 frames at 30 a second make 10 seconds. Each frame goes in with the 1/30 second of
        // sound that starts at the same time t.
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
                    // Four bytes a pixel, rows without padding, as the rawvideo size given to
                    // ffmpeg below expects.
                    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * in.width + x) * 4];
                    p[0] = 255, p[1] = 64, p[2] = 32, p[3] = 255;
                }
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before ffmpeg reads it.
            std::ofstream(rgba, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        }
        const std::string png = scratchFolder() + "/overlay.png";
        if (!run("ffmpeg -y -v error -f rawvideo -pix_fmt rgba -s " + std::to_string(in.width) + "x" + std::to_string(in.height)
                + " -i " + rgba + " -frames:v 1 " + png))
            return in;
        // Set only after every step has worked; a non-empty movie path therefore vouches for the
        // overlay files too.
        in.movie = movie;
        in.overlayRGBA = rgba;
        in.overlayPNG = png;
        return in;
    }();
    return inputs;
}

// Null means the state already carries an error, and the benchmark should return without
// measuring.
const ExportInputs* exportInputsOnTwoCores(benchmark::State& state)
{
    const ExportInputs& inputs = exportInputs();
    if (inputs.movie.empty()) {
        state.SkipWithError("could not make the input clip");
        return nullptr;
    }
    if (!pinToTwoCores()) {
        state.SkipWithError(("cannot pin to CPUs " + benchCores()).c_str());
        return nullptr;
    }
    return &inputs;
}

} // namespace mediabench
