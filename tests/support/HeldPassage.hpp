// Stages how threads interleave at a test point of the engine, without sleeps.
#pragma once

#include "ZazidEvoz/platform/FaultInjection.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace ZazidEvoz::testkit {

// Holds the first thread that passes a test point until the test lets it go; later ones pass.
class HeldPassage {
public:
    explicit HeldPassage(ZazidEvoz::platform::TestPoint point) {
        ZazidEvoz::platform::FaultInjection::onPassing(point, [this] {
            std::unique_lock lock(mutex_);
            if (std::exchange(taken_, true))
                return;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        });
    }
    ~HeldPassage() {
        release();
        ZazidEvoz::platform::FaultInjection::reset();
    }
    bool isHeld() const {
        std::lock_guard lock(mutex_);
        return taken_ && !released_;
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
};

} // namespace ZazidEvoz::testkit
