#include "compose/parallel/foreachindex.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(ForEachIndex, CallsEveryIndexOnce)
{
    for (const std::size_t count : {0u, 1u, 7u, 5000u}) {
        std::vector<std::atomic<int>> calls(count);
        ForEachIndex(count, [&calls](std::size_t index) { ++calls[index]; });
        for (std::size_t index = 0; index < count; ++index)
            EXPECT_EQ(calls[index], 1) << "index " << index << " of " << count;
    }
}

// Two pages fail: the run names the first of them in the site's order, not
// the first to fail in time.
TEST(ForEachIndex, ThrowsWhatTheLowestFailingIndexThrew)
{
    for (int round = 0; round < 5; ++round) {
        try {
            ForEachIndex(1000, [](std::size_t index) {
                if (index == 300) {
                    std::this_thread::sleep_for(20ms);
                    throw std::runtime_error("300");
                }
                if (index == 700)
                    throw std::runtime_error("700");
            });
            FAIL() << "nothing thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "300");
        }
    }
}

TEST(ForEachIndex, StartsNoMoreCallsOnceOneThrew)
{
    std::atomic<int> calls = 0;
    EXPECT_THROW(ForEachIndex(100000,
                              [&calls](std::size_t index) {
                                  ++calls;
                                  if (index == 0)
                                      throw std::runtime_error("stop");
                                  std::this_thread::sleep_for(1ms);
                              }),
                 std::runtime_error);
    EXPECT_LT(calls, 5000);
}

// A stop signal must reach the caller's thread, which the run's waits are
// on; the threads started take none.
TEST(ForEachIndex, ItsThreadsTakeNoStopSignal)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> otherThreads = 0;
    std::atomic<int> takingSignals = 0;
    ForEachIndex(
        2000,
        [&](std::size_t) {
            if (std::this_thread::get_id() == caller)
                return;
            ++otherThreads;
            sigset_t blocked;
            pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
            for (int signal : {SIGINT, SIGTERM, SIGHUP})
                if (sigismember(&blocked, signal) != 1)
                    ++takingSignals;
            std::this_thread::sleep_for(50us);
        },
        1);
    if (std::thread::hardware_concurrency() > 1)
        EXPECT_GT(otherThreads, 0);
    EXPECT_EQ(takingSignals, 0);
    sigset_t callerBlocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &callerBlocked);
    EXPECT_EQ(sigismember(&callerBlocked, SIGINT), 0) << "the caller's own signals are its own";
}

} // namespace
