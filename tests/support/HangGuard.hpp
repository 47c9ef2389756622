// How long a test waits for what it expects before it calls the wait a hang.
#pragma once

#include <chrono>

namespace ZazidEvoz::testkit {

// A bound on a wait guards against a hang; it is no speed check. A machine whose every core is
// busy stretches a wait of a second past half a minute, so every wait for something that is to
// happen has this bound, minutes long: a test that waits this long has hung. Only a wait that
// expects nothing to happen (a window in which a change must not come) has a bound of its own.
// Each test's ctest time-out (tests/CMakeLists.txt) holds several of these.
inline constexpr std::chrono::milliseconds hangGuard = std::chrono::minutes(2);

} // namespace ZazidEvoz::testkit
