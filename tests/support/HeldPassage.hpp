// Holding a thread where it passes a test point (platform/FaultInjection), so that a test
// stages how threads interleave without sleeping.
#pragma once

#include "ZazidEvoz/platform/FaultInjection.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace ZazidEvoz::testkit {

// Holds the first thread that passes a test point until the test lets it go; later ones pass.
// Going, it lets the held thread go and disarms every test point.
class HeldPassage {
public:
    explicit HeldPassage(platform::TestPoint point) {
        platform::FaultInjection::onPassing(point, [this] {
            std::unique_lock lock(mutex_);
            if (std::exchange(taken_, true))
                return;
            heldThread_ = std::this_thread::get_id();
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        });
    }
    ~HeldPassage() {
        release();
        platform::FaultInjection::reset();
    }
    HeldPassage(const HeldPassage&) = delete;
    HeldPassage& operator=(const HeldPassage&) = delete;

    bool isHeld() const {
        std::lock_guard lock(mutex_);
        return taken_ && !released_;
    }
    // The thread it holds or held; none before one passed.
    std::thread::id heldThread() const {
        std::lock_guard lock(mutex_);
        return heldThread_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool taken_ = false, released_ = false;
    std::thread::id heldThread_;
};

} // namespace ZazidEvoz::testkit
