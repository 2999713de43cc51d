#pragma once
// Every test shares the process's one main loop and manual clock, so each test must leave them
// as it found them: nothing queued anywhere and no timer pending. Times are relative to the
// clock's reading when the test starts.
#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>

#include <gtest/gtest.h>

class DispatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Clock::isManual());
        ASSERT_TRUE(Dispatch::runUntilIdle());
        ASSERT_LT(MainLoop::shared().nextDeadline(), 0) << "an earlier test left a timer behind";
        start = Clock::now();
    }

    void TearDown() override
    {
        EXPECT_TRUE(Dispatch::runUntilIdle()) << "work was still running when the test ended";
        EXPECT_LT(MainLoop::shared().nextDeadline(), 0) << "the test left a timer behind";
    }

    double start = 0;
};
