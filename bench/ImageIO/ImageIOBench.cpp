// JPEG encode and decode of a full 12-megapixel camera frame (4032 x 3024) at quality 90 and 100,
// measured side by side with libjpeg-turbo's own command-line tools on the same pixels:
//   ours:   encodeJPEG / decodeJPEG, in process, straight on the CGImage rows;
//   theirs: `cjpeg` (from a PPM of the frame) and `djpeg` (of our own JPEG, to a PPM), each run
//           as a subprocess and timed wall clock per run, start-up and file I/O included, nothing
//           subtracted.
// Settings match: quality 90 with 4:2:0 (cjpeg's default), quality 100 with 4:4:4 (`-sample 1x1`),
// the accurate integer DCT and standard Huffman tables on both sides. After the run a summary line
// per pair gives the ratio ours / theirs.
#include <ImageIO/JPEGCodec.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

using namespace imageio;

namespace {

constexpr std::size_t frameWidth = 4032;
constexpr std::size_t frameHeight = 3024;

// A colourful, detailed frame: smooth colour fields, hard-edged discs and bars, and a little
// sensor-like noise, so that neither encoder gets an easy flat picture.
const CGImage& frame()
{
    static const Ref<CGImage> image = [] {
        std::vector<std::uint8_t> pixels(frameWidth * frameHeight * 4);
        std::uint32_t noise = 12345;
        for (std::size_t y = 0; y < frameHeight; ++y) {
            for (std::size_t x = 0; x < frameWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                int jitter = int(noise >> 28) - 8; // -8 ... 7
                int r = int(255 * x / frameWidth), g = int(255 * y / frameHeight), b = int(255 - 255 * (x + y) / (frameWidth + frameHeight));
                std::size_t cx = x % 504, cy = y % 504;
                if ((cx - 252) * (cx - 252) + (cy - 252) * (cy - 252) < 180 * 180) { // a disc in every cell
                    r = 255 - r;
                    b = (b + 128) % 256;
                }
                if ((x / 24) % 7 == 0) // thin vertical bars
                    g = 255 - g;
                auto clamp = [](int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
                std::uint8_t* p = pixels.data() + 4 * (y * frameWidth + x);
                p[0] = clamp(r + jitter);
                p[1] = clamp(g + jitter);
                p[2] = clamp(b - jitter);
                p[3] = 255;
            }
        }
        return CGImage::create(frameWidth, frameHeight, std::move(pixels), CGImageAlphaInfo::NoneSkipLast);
    }();
    return *image;
}

std::vector<std::uint8_t> ourJPEG(int quality)
{
    static std::map<int, std::vector<std::uint8_t>> cache;
    auto& bytes = cache[quality];
    if (bytes.empty())
        bytes = encodeJPEG(frame(), { .quality = quality }).value();
    return bytes;
}

std::filesystem::path workFolder()
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("ImageIOBench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>() };
}

// The frame as a binary PPM, written once.
std::filesystem::path framePPM()
{
    static const std::filesystem::path path = [] {
        auto file = workFolder() / "frame.ppm";
        std::string header = "P6\n" + std::to_string(frameWidth) + " " + std::to_string(frameHeight) + "\n255\n";
        std::vector<std::uint8_t> bytes(header.begin(), header.end());
        bytes.reserve(header.size() + frameWidth * frameHeight * 3);
        for (std::size_t y = 0; y < frameHeight; ++y)
            for (std::size_t x = 0; x < frameWidth; ++x)
                bytes.insert(bytes.end(), frame().pixel(x, y), frame().pixel(x, y) + 3);
        writeFile(file, bytes);
        return file;
    }();
    return path;
}

// Runs a program (looked up on PATH) with its output discarded; true when it exits with 0.
bool run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0)
        return false;
    int exitStatus = 0;
    if (waitpid(child, &exitStatus, 0) != child)
        return false;
    return WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0;
}

// Mean wall milliseconds per run, by "encode 90" / "cjpeg 90" and so on, for the summary.
std::map<std::string, double>& meanMilliseconds()
{
    static std::map<std::string, double> means;
    return means;
}

template<class Body>
void timed(benchmark::State& state, const std::string& name, Body body)
{
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!body())
            return;
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    meanMilliseconds()[name] = total / double(state.iterations());
    state.counters["megapixels/s"] = benchmark::Counter(double(frameWidth * frameHeight) * double(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

void BM_OurEncode(benchmark::State& state)
{
    int quality = int(state.range(0));
    (void)frame();
    std::size_t size = 0;
    timed(state, "encode " + std::to_string(quality), [&] {
        auto jpeg = encodeJPEG(frame(), { .quality = quality });
        if (!jpeg.ok()) {
            state.SkipWithError(jpeg.error().message.c_str());
            return false;
        }
        size = jpeg.value().size();
        benchmark::DoNotOptimize(jpeg.value().data());
        return true;
    });
    state.counters["bytes"] = double(size);
}

void BM_OurDecode(benchmark::State& state)
{
    int quality = int(state.range(0));
    auto jpeg = ourJPEG(quality);
    timed(state, "decode " + std::to_string(quality), [&] {
        auto image = decodeJPEG(jpeg);
        if (!image.ok()) {
            state.SkipWithError(image.error().message.c_str());
            return false;
        }
        benchmark::DoNotOptimize(image.value().image->row(0));
        return true;
    });
}

void BM_cjpeg(benchmark::State& state)
{
    int quality = int(state.range(0));
    auto input = framePPM();
    auto output = workFolder() / ("cjpeg-" + std::to_string(quality) + ".jpg");
    std::vector<std::string> command { "cjpeg", "-quality", std::to_string(quality) };
    if (quality >= 100)
        command.insert(command.end(), { "-sample", "1x1" });
    command.insert(command.end(), { "-outfile", output.string(), input.string() });
    timed(state, "cjpeg " + std::to_string(quality), [&] {
        if (run(command))
            return true;
        state.SkipWithError("cjpeg failed (is libjpeg-turbo-progs installed?)");
        return false;
    });
    // Their file must be an ordinary JPEG of the frame to us too.
    auto theirs = readFile(output);
    auto decoded = decodeJPEG(theirs);
    if (!decoded.ok() || decoded.value().image->width() != frameWidth)
        state.SkipWithError("cjpeg's output does not decode here");
    state.counters["bytes"] = double(theirs.size());
}

void BM_djpeg(benchmark::State& state)
{
    int quality = int(state.range(0));
    auto input = workFolder() / ("ours-" + std::to_string(quality) + ".jpg");
    writeFile(input, ourJPEG(quality));
    auto output = workFolder() / ("djpeg-" + std::to_string(quality) + ".ppm");
    std::vector<std::string> command { "djpeg", "-outfile", output.string(), input.string() };
    timed(state, "djpeg " + std::to_string(quality), [&] {
        if (run(command))
            return true;
        state.SkipWithError("djpeg failed (is libjpeg-turbo-progs installed?)");
        return false;
    });
}

} // namespace

BENCHMARK(BM_OurEncode)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_cjpeg)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OurDecode)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_djpeg)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& means = meanMilliseconds();
    auto pair = [&](const char* ours, const char* theirs, int quality) {
        auto a = means.find(std::string(ours) + " " + std::to_string(quality));
        auto b = means.find(std::string(theirs) + " " + std::to_string(quality));
        if (a == means.end() || b == means.end() || b->second <= 0)
            return;
        std::printf("%s q%d: ours %.1f ms, %s %.1f ms per run, ratio ours/theirs %.2f\n", ours, quality, a->second, theirs,
            b->second, a->second / b->second);
    };
    std::printf("\n4032 x 3024 JPEG, wall time per run (theirs: subprocess incl. start-up and file I/O)\n");
    for (int quality : { 90, 100 }) {
        pair("encode", "cjpeg", quality);
        pair("decode", "djpeg", quality);
    }
    std::error_code ignored;
    std::filesystem::remove_all(workFolder(), ignored);
    return 0;
}
