// How long a test waits for what it expects before it calls the wait a hang.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace ZazidEvoz::testkit {

// A bound on a wait guards against a hang; it is no speed check. A machine whose every core is
// busy stretches a wait of a second past half a minute, so every wait for something that is to
// happen has this bound, minutes long: a test that waits this long has hung. Only a wait that
// expects nothing to happen (a window in which a change must not come) has a bound of its own.
// Each test's ctest time-out (tests/CMakeLists.txt) holds several of these.
inline constexpr std::chrono::milliseconds hangGuard = std::chrono::minutes(2);

// For a thread without an event loop: checks `done` every few milliseconds until it holds;
// false when it still does not once `bound` has passed.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = hangGuard) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace ZazidEvoz::testkit
