// Holding a thread where it passes a test point (platform/FaultInjection), so that a test
// stages how threads interleave without sleeping.
#pragma once

#include "ZazidEvoz/platform/FaultInjection.hpp"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace ZazidEvoz::testkit {

// Holds the first thread that passes a test point (while `when` holds, if given; it is asked
// on the passing thread) until the test lets it go; later ones pass. Going, it lets the held
// thread go and disarms every test point.
class HeldPassage {
public:
    explicit HeldPassage(platform::TestPoint point, std::function<bool()> when = {}) {
        // The held thread wakes after the passage may have gone: what it reads is shared.
        platform::FaultInjection::onPassing(point, [state = state_, when = std::move(when)] {
            if (when && !when())
                return;
            std::unique_lock lock(state->mutex);
            if (std::exchange(state->taken, true))
                return;
            state->heldThread = std::this_thread::get_id();
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
    }
    ~HeldPassage() {
        release();
        platform::FaultInjection::reset();
    }
    HeldPassage(const HeldPassage&) = delete;
    HeldPassage& operator=(const HeldPassage&) = delete;

    bool isHeld() const {
        std::lock_guard lock(state_->mutex);
        return state_->taken && !state_->released;
    }
    // The thread it holds or held; none before one passed.
    std::thread::id heldThread() const {
        std::lock_guard lock(state_->mutex);
        return state_->heldThread;
    }
    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool taken = false, released = false;
        std::thread::id heldThread;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace ZazidEvoz::testkit
