// The movie probes on any bytes: the library's header probe and the movie engine's reader,
// under their size and duration limits, give an answer or "not a movie", never a crash.
#include <AVFoundation/media/MovieReader.h>
#include <Photos/store/MediaProbe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    (void)photos::probeMedia({ data, size });
    static const std::string file = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-movie-fuzz-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        return pattern;
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    ReadLimits limits;
    limits.deadlineSeconds = 5;
    MovieInfo info = readMovieInfo(file, limits);
    (void)info;
    return 0;
}
