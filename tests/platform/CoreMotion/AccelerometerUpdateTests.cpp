// Accelerometer updates: the scripted value, sampled at the interval on the process clock and
// delivered on the queue given, until stopped.
#include <CoreMotion/CMMotionManager.h>
#include <CoreMotion/ScriptedAccelerometer.h>
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/NSOperationQueue.h>
#include <UIKit/UIDeviceProfile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Runs a CMMotionManager against a scripted sensor while the test moves the clock by hand, so the
// number and times of samples are exact. The manager calls the fixture's recorder on the chosen
// queue, and the recorder stores each reading with its timestamp and whether it ran on the main
// thread. The test bodies then compare those records with the ticks that fit into the time
// advanced.
struct Sample {
    CMAcceleration value;
    double time;
    bool onMainThread;
};

class AccelerometerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Script and current profile are process-wide and tests change both, so each test starts
        // by putting them back.
        ScriptedAccelerometer::reset();
        UIDeviceProfile::setCurrent("iphone-14");
    }
    // Drains queued handlers while the fixture's members still exist, since the recorder writes to
    // them.
    void TearDown() override { EXPECT_TRUE(Dispatch::runUntilIdle()); }

    // The handler captures the fixture by pointer and must not run after it is destroyed.
    CMAccelerometerHandler recorder()
    {
        return [this](const Ref<CMAccelerometerData>& data, const Ref<NSError>& error) {
            // Inside the lambda a failed ASSERT only leaves the handler, which is enough to avoid
            // dereferencing null data below.
            ASSERT_TRUE(data);
            EXPECT_FALSE(error);
            std::lock_guard guard(lock);
            samples.push_back({ data->acceleration(), data->timestamp(), MainLoop::isMainThread() });
        };
    }

    // Guards samples, because handlers on a private queue append from another thread.
    std::mutex lock;
    std::vector<Sample> samples;
};

TEST_F(AccelerometerTest, SamplesArriveAtTheIntervalOnTheMainQueue)
{
    auto manager = make<CMMotionManager>();
    EXPECT_TRUE(manager->isAccelerometerAvailable());
    manager->setAccelerometerUpdateInterval(0.1);
    const double start = Clock::now();
    manager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(), recorder());
    EXPECT_TRUE(manager->isAccelerometerActive());

    Clock::advance(0.25);
    ScriptedAccelerometer::set({ -1, 0, 0 }); // turned with its top to the left; held from now on
    Clock::advance(0.2);
    manager->stopAccelerometerUpdates();
    Clock::advance(1.0);

    // Ticks at 0.1 and 0.2 precede the change at 0.25, and those at 0.3 and 0.4 follow it. The
    // full second after the stop adds none.
    ASSERT_EQ(samples.size(), 4u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(samples[i].time - start, 0.1 * double(i + 1), 1e-9);
        EXPECT_TRUE(samples[i].onMainThread);
        EXPECT_EQ(samples[i].value, (i < 2 ? CMAcceleration { 0, -1, 0 } : CMAcceleration { -1, 0, 0 }));
    }
    EXPECT_FALSE(manager->isAccelerometerActive());
    // The last reading stays available after updates stop.
    ASSERT_TRUE(manager->accelerometerData());
    EXPECT_EQ(manager->accelerometerData()->acceleration(), (CMAcceleration { -1, 0, 0 }));
}

TEST_F(AccelerometerTest, IntervalChangesAndPrivateQueues)
{
    auto manager = make<CMMotionManager>();
    manager->setAccelerometerUpdateInterval(0); // clamped to the device's fastest
    EXPECT_DOUBLE_EQ(manager->accelerometerUpdateInterval(), 0.01);
    manager->setAccelerometerUpdateInterval(0.5);
    auto queue = make<NSOperationQueue>();
    manager->startAccelerometerUpdatesToQueue(queue, recorder());
    Clock::advance(1.0);
    // Advancing the clock does not wait for handlers on another thread, so this waits until both
    // samples, due at 0.5 and 1.0, are recorded.
    ASSERT_TRUE(Dispatch::runUntil([&] {
        std::lock_guard guard(lock);
        return samples.size() == 2;
    }));
    {
        // The inner scope releases the lock before the drain below; a handler blocked on it would
        // keep the queue from becoming idle.
        std::lock_guard guard(lock);
        for (const auto& s : samples)
            EXPECT_FALSE(s.onMainThread);
    }
    // A manager that goes away stops sampling.
    manager.reset();
    // Long enough for two more samples at this interval if sampling had continued.
    Clock::advance(1.0);
    ASSERT_TRUE(Dispatch::runUntilIdle());
    std::lock_guard guard(lock);
    EXPECT_EQ(samples.size(), 2u);
}

TEST_F(AccelerometerTest, AProfileWithoutAnAccelerometerNeverDelivers)
{
    // A modified copy of the current profile, which has to be registered under its new name before
    // setCurrent can select it.
    UIDeviceProfile still = UIDeviceProfile::current();
    still.name = "test-no-accelerometer";
    still.hasAccelerometer = false;
    UIDeviceProfile::registerProfile(still);
    ASSERT_TRUE(UIDeviceProfile::setCurrent("test-no-accelerometer"));
    auto manager = make<CMMotionManager>();
    EXPECT_FALSE(manager->isAccelerometerAvailable());
    manager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(), recorder());
    Clock::advance(1.0);
    // Starting without the hardware delivers nothing and leaves the manager inactive.
    EXPECT_TRUE(samples.empty());
    EXPECT_FALSE(manager->isAccelerometerActive());
}

} // namespace
