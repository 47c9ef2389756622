#include "FaultInjection.hpp"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace ZazidEvoz::platform::FaultInjection {
namespace {

// Remaining calls until the armed failure, per seam; 0 means disarmed.
constexpr std::size_t seamCount = static_cast<std::size_t>(Seam::ThreadStart) + 1;
std::array<std::atomic<int>, seamCount> countdowns{};

std::atomic<int>& countdownFor(Seam seam) {
    return countdowns[static_cast<int>(seam)];
}

// The actions of the test points; `armed` lets an unarmed point pass without the lock.
constexpr std::size_t pointCount = static_cast<std::size_t>(TestPoint::RecordingOffer) + 1;
struct Points {
    std::atomic<bool> armed{false};
    std::mutex lock; // guards actions
    std::array<std::shared_ptr<const std::function<void()>>, pointCount> actions;
};
Points& points() {
    static Points instance;
    return instance;
}

} // namespace

void failNth(Seam seam, int nth) {
    countdownFor(seam).store(nth < 0 ? 0 : nth);
}

void reset() {
    for (auto& countdown : countdowns)
        countdown.store(0);
    Points& all = points();
    std::lock_guard guard(all.lock);
    all.actions.fill(nullptr);
    all.armed = false;
}

void onPassing(TestPoint point, std::function<void()> action) {
    Points& all = points();
    std::lock_guard guard(all.lock);
    all.actions[static_cast<std::size_t>(point)] =
        action ? std::make_shared<const std::function<void()>>(std::move(action)) : nullptr;
    bool any = false;
    for (const auto& armed : all.actions)
        any = any || armed != nullptr;
    all.armed = any;
}

void pass(TestPoint point) {
    Points& all = points();
    if (!all.armed.load(std::memory_order_acquire))
        return;
    std::shared_ptr<const std::function<void()>> action;
    {
        std::lock_guard guard(all.lock);
        action = all.actions[static_cast<std::size_t>(point)];
    }
    if (action)
        (*action)();
}

bool shouldFail(Seam seam) {
    auto& countdown = countdownFor(seam);
    int current = countdown.load();
    while (current > 0) {
        if (countdown.compare_exchange_weak(current, current - 1))
            return current == 1;
    }
    return false;
}

} // namespace ZazidEvoz::platform::FaultInjection
