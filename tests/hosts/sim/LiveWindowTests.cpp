// The simulator's window as a person sees it, on a virtual X server: the camera screen's preview
// is live (pictures a second apart differ, the camera's clock among them) and a still screen
// costs no CPU. Skipped where Xvfb, xdotool or ffmpeg is not installed.
#include <support/TemporaryFolder.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool installed(const char* tool)
{
    std::string command = std::string("command -v ") + tool + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// Polls `condition` until it holds or `limit` passes (a watchdog, not a measured delay).
template<typename F>
bool waitFor(F condition, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return rgb.data() + 3 * (std::size_t(y) * width + x); }
    double meanBrightness() const
    {
        double sum = 0;
        for (unsigned char c : rgb)
            sum += c;
        return rgb.empty() ? 0 : sum / double(rgb.size());
    }
};

// The pixels that differ clearly between two pictures of one size, and how low they reach.
struct Changes {
    int count = 0;
    int bottom = -1;
};

Changes changes(const Picture& a, const Picture& b)
{
    Changes c;
    if (a.rgb.size() != b.rgb.size())
        return { a.width * a.height, a.height };
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 48) {
                ++c.count;
                c.bottom = y;
            }
        }
    return c;
}

// The top `rows` rows.
Picture crop(const Picture& p, int rows)
{
    Picture top { p.width, std::min(rows, p.height), {} };
    top.rgb.assign(p.rgb.begin(), p.rgb.begin() + std::ptrdiff_t(3 * std::size_t(top.width) * top.height));
    return top;
}

class LiveWindowTests : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : { "Xvfb", "xdotool", "ffmpeg" })
            if (!installed(tool))
                GTEST_SKIP() << tool << " is not installed (./run bootstrap installs it)";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_xvfb = fork();
        ASSERT_GE(m_xvfb, 0);
        if (m_xvfb == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display number it chose once it accepts clients.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        m_display = ":" + number;
    }

    void TearDown() override
    {
        if (m_sim > 0) {
            kill(-m_sim, SIGKILL); // the simulator and the host it started share its group
            waitpid(m_sim, nullptr, 0);
        }
        if (m_xvfb > 0) {
            kill(m_xvfb, SIGTERM);
            waitpid(m_xvfb, nullptr, 0);
        }
    }

    std::string x(const std::string& command) { return output("DISPLAY=" + m_display + " " + command + " 2>/dev/null"); }

    void prepareDevice()
    {
        TemporaryFolder::write(m_folder.path() / "prepare.tavik",
            "pref com.quorvane.TavikPrefs toggleTavik bool true\n"
            "permission camera authorized\npermission microphone authorized\npermission photos authorized\n");
        std::string command = "cd '" + m_folder.path().string() + "' && '" TAVIK_SIM
                              "' --device device prepare.tavik > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    void openWindow()
    {
        m_sim = fork();
        ASSERT_GE(m_sim, 0);
        if (m_sim == 0) {
            setpgid(0, 0);
            setenv("DISPLAY", m_display.c_str(), 1);
            std::string device = (m_folder.path() / "device").string();
            std::string log = (m_folder.path() / "window.log").string();
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execl(TAVIK_SIM, TAVIK_SIM, "--device", device.c_str(), "--window", "photos", static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(m_sim, m_sim);
        ASSERT_TRUE(waitFor([&] {
            m_window = x("xdotool search --name 'Tavik - photos'");
            return !m_window.empty();
        })) << TemporaryFolder::read(m_folder.path() / "window.log");
        m_window = m_window.substr(0, m_window.find('\n'));
        std::istringstream geometry(x("xdotool getwindowgeometry --shell " + m_window));
        for (std::string line; std::getline(geometry, line);) {
            auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            int value = std::atoi(line.c_str() + eq + 1);
            std::string key = line.substr(0, eq);
            if (key == "X") m_x = value;
            if (key == "Y") m_y = value;
            if (key == "WIDTH") m_width = value;
            if (key == "HEIGHT") m_height = value;
        }
        ASSERT_GT(m_width, 100);
        ASSERT_GT(m_height, 100);
    }

    // The window's pixels as the X server shows them.
    Picture screenshot()
    {
        Picture picture;
        picture.width = m_width;
        picture.height = m_height;
        std::string raw = x("ffmpeg -loglevel error -f x11grab -draw_mouse 0 -video_size " + std::to_string(m_width) + "x"
            + std::to_string(m_height) + " -i " + m_display + "+" + std::to_string(m_x) + "," + std::to_string(m_y)
            + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
        picture.rgb.assign(raw.begin(), raw.end());
        if (picture.rgb.size() != 3 * std::size_t(m_width) * m_height)
            picture.rgb.clear();
        return picture;
    }

    // A tap at window points (the default profile is 390 points wide).
    void tap(double px, double py)
    {
        double k = m_width / 390.0;
        x("xdotool mousemove --window " + m_window + " " + std::to_string(int(px * k)) + " " + std::to_string(int(py * k))
            + " click 1");
    }

    // A picture that two screenshots in a row agree on.
    Picture settledScreenshot()
    {
        Picture previous, now;
        waitFor([&] {
            now = screenshot();
            bool settled = !now.rgb.empty() && now.rgb == previous.rgb;
            previous = now;
            return settled;
        });
        return now;
    }

    // CPU time the app process (the simulator's child) has used, in clock ticks.
    std::optional<long> hostCPUTicks()
    {
        std::string children = TemporaryFolder::read("/proc/" + std::to_string(m_sim) + "/task/" + std::to_string(m_sim) + "/children");
        int host = std::atoi(children.c_str());
        if (host <= 0)
            return std::nullopt;
        std::string stat = TemporaryFolder::read("/proc/" + std::to_string(host) + "/stat");
        auto close = stat.rfind(')');
        if (close == std::string::npos)
            return std::nullopt;
        std::istringstream fields(stat.substr(close + 2));
        std::vector<std::string> f { std::istream_iterator<std::string>(fields), {} };
        if (f.size() < 13)
            return std::nullopt;
        return std::stol(f[11]) + std::stol(f[12]); // utime, stime
    }

    TemporaryFolder m_folder;
    std::string m_display;
    std::string m_window;
    pid_t m_xvfb = -1, m_sim = -1;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
};

TEST_F(LiveWindowTests, ThePreviewIsLiveAndAStillScreenCostsNoCPU)
{
    prepareDevice();
    openWindow();
    Picture library = settledScreenshot();
    ASSERT_GT(library.meanBrightness(), 60) << "the window shows nothing";
    // The Albums tab (the third of four), with the floating camera button.
    tap(244, 785);
    Picture albums;
    ASSERT_TRUE(waitFor([&] {
        albums = settledScreenshot();
        return changes(library, albums).count > 0;
    })) << "the tab did not change";
    // Nothing on this screen moves: the app sleeps in its event wait.
    auto before = hostCPUTicks();
    ASSERT_TRUE(before);
    auto start = Clock::now();
    waitFor([&] { return Clock::now() - start >= std::chrono::seconds(1); });
    auto after = hostCPUTicks();
    ASSERT_TRUE(after);
    EXPECT_LE(*after - *before, 3) << "an idle screen used CPU (ticks of 10 ms over a second)";

    tap(335, 706);
    // The camera screen has appeared (its transition over) once its session runs.
    ASSERT_TRUE(waitFor([&] {
        return TemporaryFolder::read(m_folder.path() / "window.log").find("Session did start running") != std::string::npos;
    })) << TemporaryFolder::read(m_folder.path() / "window.log");
    Picture first;
    ASSERT_TRUE(waitFor([&] {
        first = screenshot();
        return first.meanBrightness() > 60; // the controls alone are almost black
    })) << "the preview never showed the camera's picture";
    auto taken = Clock::now();
    waitFor([&] { return Clock::now() - taken >= std::chrono::seconds(1); });
    Picture second = screenshot();
    ASSERT_EQ(second.rgb.size(), first.rgb.size());
    EXPECT_GT(second.meanBrightness(), 60);

    Changes all = changes(first, second);
    EXPECT_GT(all.count, 300) << "two pictures a second apart are the same: the preview is frozen";
    // The camera's running clock is near the top of its picture.
    Changes top = changes(crop(first, m_height / 4), crop(second, m_height / 4));
    EXPECT_GT(top.count, 20) << "the clock did not advance";
}

} // namespace
