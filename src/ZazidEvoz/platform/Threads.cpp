/*
 * Thread helpers for naming, processor time, posting work, pausing and clocks. A PostQueue hands
 * out posters that push work onto a shared, mutex-guarded deque from any thread, and the owning
 * thread runs that work in drain or drainUntil. Countdown runs its own thread: each start()
 * cancels the pause in progress and begins a new one, and only a pause that runs its full length
 * calls the expired callback with that start's number. Wakeup is a single futex-backed flag that
 * one signal sets and one wait consumes. The sleepers and clocks have real and test variants
 * behind shared interfaces.
 */
#include "Threads.hpp"

#include "Text.hpp"

#include <algorithm>
#include <linux/futex.h>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace ZazidEvoz::platform {

void setCurrentThreadName(std::string_view name) {
    // Linux caps thread names at 16 bytes including the NUL, so 15 bytes are kept, cut on a
    // character boundary so no UTF-8 sequence is split.
    std::string shortName = text::bytePrefixOnCharacterBoundary(name, 15);
    ::pthread_setname_np(::pthread_self(), shortName.c_str());
}

std::chrono::nanoseconds currentThreadProcessorTime() {
    // Zero-initialised, so a failed clock_gettime yields zero.
    struct timespec used {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

Poster PostQueue::poster() {
    // Each poster holds its own reference to the shared state, so it can still post after the
    // PostQueue itself is gone.
    return [shared = shared_](std::function<void()> work) {
        {
            std::lock_guard lock(shared->mutex);
            shared->work.push_back(std::move(work));
        }
        shared->posted.notify_all();
    };
}

// One item is taken under the lock and run with the lock released. Work can therefore post more
// work, and this same call runs that too, before returning the total run.
std::size_t PostQueue::drain() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->work.empty())
                return ran;
            next = std::move(shared_->work.front());
            shared_->work.pop_front();
        }
        next();
        ++ran;
    }
}

bool PostQueue::drainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        drain();
        if (done())
            return true;
        // At the deadline a final drain and check run, so work posted during the last wait still
        // counts. A zero timeout drains and checks twice.
        if (std::chrono::steady_clock::now() >= deadline) {
            drain();
            return done();
        }
        // `done` may also change without anything being posted (a state read from another
        // thread), so look again at least every 10 ms.
        std::unique_lock lock(shared_->mutex);
        auto wakeUp = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
        shared_->posted.wait_until(lock, wakeUp, [&] { return !shared_->work.empty(); });
    }
}

bool SystemSleeper::sleepFor(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    // Nobody notifies this condition variable and the predicate is always false, so the wait ends
    // only on a stop request or once the duration has passed. The result is true only for a full,
    // unstopped pause.
    return !wakeUp.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

bool RecordingSleeper::sleepFor(std::chrono::milliseconds duration, std::stop_token stop) {
    {
        std::lock_guard lock(mutex_);
        pauses_.push_back(duration);
    }
    // Records the pause without sleeping; the result only reflects whether a stop was already
    // requested.
    return !stop.stop_requested();
}

std::vector<std::chrono::milliseconds> RecordingSleeper::pauses() const {
    std::lock_guard lock(mutex_);
    return pauses_;
}

Countdown::Countdown(std::string threadName, std::chrono::milliseconds pause,
                     std::shared_ptr<Sleeper> sleeper, std::function<void(std::uint64_t)> expired)
    : threadName_(std::move(threadName)), pause_(pause), sleeper_(std::move(sleeper)),
      expired_(std::move(expired)), thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

std::uint64_t Countdown::start() {
    std::uint64_t number;
    {
        std::lock_guard lock(mutex_);
        // Stopping the old source ends a pause in progress, and the fresh source belongs to the
        // next pause. Two starts before the thread wakes give a single pause, numbered with the
        // later start.
        current_.request_stop();
        current_ = std::stop_source();
        number = ++started_;
        waiting_ = true;
    }
    wake_.notify_one();
    return number;
}

void Countdown::run(std::stop_token stop) {
    setCurrentThreadName(threadName_);
    // The stop of the thread ends the pause too.
    std::stop_callback endPause(stop, [this] {
        std::lock_guard lock(mutex_);
        current_.request_stop();
    });
    for (;;) {
        std::uint64_t number;
        std::stop_token pause;
        {
            std::unique_lock lock(mutex_);
            // The wait returns false when the thread's own stop is requested, which ends the loop.
            if (!wake_.wait(lock, stop, [this] { return waiting_; }))
                return;
            waiting_ = false;
            number = started_;
            pause = current_.get_token();
        }
        // expired_ runs outside the lock, and only when the sleeper reports the whole pause passed
        // without a later start or the thread's stop.
        if (sleeper_->sleepFor(pause_, pause))
            expired_(number);
    }
}

void Wakeup::signal() noexcept {
    // Only the call that changes the flag from 0 to 1 makes the wake system call; repeated signals
    // before a wait cost nothing more.
    if (signalled_.exchange(1, std::memory_order_release) == 0)
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&signalled_), FUTEX_WAKE_PRIVATE, 1, nullptr,
                  nullptr, 0);
}

void Wakeup::waitFor(std::chrono::milliseconds timeout) {
    // The futex word is this atomic itself, so it must be exactly 32 bits and lock-free.
    static_assert(sizeof signalled_ == sizeof(std::uint32_t) && decltype(signalled_)::is_always_lock_free);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Taking the flag back to 0 consumes one signal. The remaining time is recomputed on each
    // pass, so early or spurious futex returns still respect the deadline.
    while (signalled_.exchange(0, std::memory_order_acquire) == 0) {
        auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        timespec relative{static_cast<time_t>(left.count() / 1000000000),
                          static_cast<long>(left.count() % 1000000000)};
        // Returns at once if the signal is set already, else on a wake, the timeout or EINTR.
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&signalled_), FUTEX_WAIT_PRIVATE, 0, &relative,
                  nullptr, 0);
    }
}

std::shared_ptr<Sleeper> systemSleeper() {
    // One instance is shared by all callers; the function-local static is created on the first
    // call.
    static auto shared = std::make_shared<SystemSleeper>();
    return shared;
}

Clock::TimePoint ManualClock::now() const {
    // Time is the stored tick count since the steady clock's epoch, read atomically.
    return TimePoint(std::chrono::steady_clock::duration(elapsed_.load()));
}

void ManualClock::advance(std::chrono::milliseconds step) {
    // Milliseconds are converted to steady_clock ticks before the atomic add, so now() reads back
    // the same units.
    elapsed_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step).count();
}

std::shared_ptr<Clock> systemClock() {
    static auto shared = std::make_shared<SystemClock>();
    return shared;
}

} // namespace ZazidEvoz::platform
