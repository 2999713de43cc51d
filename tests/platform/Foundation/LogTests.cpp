// The log sink and the device log: lines and events reach every reader whole, from any thread.
#include <Foundation/DeviceLog.h>
#include <Foundation/Log.h>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

// Checks that text written through Log reaches each live Capture as separate lines, and that
// DeviceLog stores events and passes them to subscribers. The fixture silences standard output
// during a test and turns it back on afterwards. The DeviceLog test uses no fixture, so it clears
// the shared log itself before and after.
class LogTests : public ::testing::Test {
protected:
    void SetUp() override { Log::setStandardOutputEnabled(false); }
    void TearDown() override { Log::setStandardOutputEnabled(true); }
};

TEST_F(LogTests, PrintAndNSLogWriteOneLineEach)
{
    Log::Capture capture;
    Log::print("Session did start running");
    // A newline at the end is dropped, so the captured line equals what print would give without
    // it.
    Log::print("trailing newline\n");
    NSLog("[Shutter]: %s %d", "zoom", 3);
    EXPECT_EQ(capture.lines(), (std::vector<std::string> { "Session did start running", "trailing newline", "[Shutter]: zoom 3" }));
    EXPECT_TRUE(capture.contains("[Shutter]: zoom 3"));
    capture.clear();
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(LogTests, LinesFromManyThreadsArriveWhole)
{
    Log::Capture capture;
    {
        Log::Capture inner; // a capture sees only lines written while it lives
        Log::print("inner");
        EXPECT_EQ(inner.lines().size(), 1u);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                Log::print("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& t : threads)
        t.join();
    auto lines = capture.lines();
    // 4 threads times 50 lines is 200, plus "inner", which reached this outer capture as well.
    EXPECT_EQ(lines.size(), 201u);
    std::set<std::string> unique(lines.begin(), lines.end());
    // All 201 texts differ, so a lost, repeated or mixed-up line would lower this count or remove
    // the expected text below.
    EXPECT_EQ(unique.size(), 201u);
    EXPECT_TRUE(unique.count("thread 3 line 49"));
}

TEST(DeviceLogTests, RecordsEventsByKind)
{
    DeviceLog::clear();
    std::vector<DeviceEvent> seen;
    auto id = DeviceLog::subscribe([&](const DeviceEvent& e) { seen.push_back(e); });
    DeviceLog::record("haptic", "notification success");
    DeviceLog::record("open-url", "prefs:root=General");
    DeviceLog::unsubscribe(id);
    // Recorded after unsubscribing: the subscriber has seen 2 events while the log holds 3.
    DeviceLog::record("haptic", "impact heavy");

    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(DeviceLog::events().size(), 3u);
    EXPECT_EQ(DeviceLog::events("haptic"), (std::vector<DeviceEvent> { { "haptic", "notification success" }, { "haptic", "impact heavy" } }));
    DeviceLog::clear();
    EXPECT_TRUE(DeviceLog::events().empty());
}

} // namespace
