#include "ZazidEvoz/platform/Threads.hpp"
#include "support/HangGuard.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace ZazidEvoz::platform;
using namespace std::chrono_literals;

// The waits are an hour long: only the signal can end them while the test runs.
TEST(Wakeup, ASignalEndsTheWaitAndOneGivenBeforeIsKept) {
    Wakeup wakeup;
    wakeup.signal();
    wakeup.waitFor(1h);

    // Signalled until it wakes: one signal comes before its wait and is kept, or during it.
    std::atomic<bool> woken{false};
    std::thread waiter([&] {
        wakeup.waitFor(1h);
        woken = true;
    });
    const auto until = std::chrono::steady_clock::now() + ZazidEvoz::testkit::hangGuard;
    while (!woken && std::chrono::steady_clock::now() < until) {
        wakeup.signal();
        std::this_thread::sleep_for(1ms); // the pace of the signals
    }
    ASSERT_TRUE(woken) << "no signal ended the wait"; // the waiter cannot be joined then
    waiter.join();
}
