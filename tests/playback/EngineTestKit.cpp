/*
 * Implements the engine test harness and its free helpers. The harness builds an AudioEngine that
 * posts onto the harness's own queue. The engine's onEvent handler appends each event it receives
 * to one list, while waitFor or drain runs queued work on the test thread. The query methods each
 * filter that list afresh on every call. The free helpers name states, pick a frame's loudest
 * band, gather titles and cache the tone file's bytes; eventually polls without running queued
 * work.
 */
#include "EngineTestKit.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

namespace ZazidEvoz::testkit {

EngineHarness::EngineHarness(std::shared_ptr<platform::Sleeper> sleeper,
                             std::shared_ptr<platform::Sleeper> pacing)
    : engine_(std::make_unique<AudioEngine>(queue_.poster(), std::move(sleeper), std::move(pacing))) {
    // The handler captures this. ENGINE_TEST_TRACE is read on every event, so setting it needs no
    // rebuild.
    engine_->onEvent = [this](const EngineEvent& event) {
        events_.push_back(event);
        if (std::getenv("ENGINE_TEST_TRACE"))
            trace(event);
    };
}

void EngineHarness::trace(const EngineEvent& event) {
    // The start time is static and is set by the first traced event, so printed times count from
    // that event across every harness in the process.
    static auto start = std::chrono::steady_clock::now();
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string text;
    if (auto* state = std::get_if<EngineEvents::State>(&event))
        text = "state " + describe(state->state.kind) + " " + state->state.message;
    else if (auto* metadata = std::get_if<EngineEvents::Metadata>(&event))
        text = "metadata " + metadata->metadata.text;
    else if (auto* reconnect = std::get_if<EngineEvents::Reconnecting>(&event))
        text = "reconnecting " + std::to_string(reconnect->attempt);
    else
        text = "event " + std::to_string(event.index());
    std::fprintf(stderr, "%8.3f %s\n", t, text.c_str());
}

EngineHarness::~EngineHarness() {
    // The engine is reset before the queue is drained, so work it posted before its destruction
    // still runs while the harness's members exist.
    engine_.reset();
    queue_.drain();
}

bool EngineHarness::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return queue_.drainUntil(done, timeout);
}

bool EngineHarness::waitForState(PlaybackState::Kind kind, std::chrono::milliseconds timeout) {
    return waitFor(
        [&] { return engine_->state().kind == kind && !states().empty() && states().back() == kind; },
        timeout);
}

std::vector<PlaybackState::Kind> EngineHarness::states() const {
    std::vector<PlaybackState::Kind> result;
    for (const auto& event : events_)
        if (auto* state = std::get_if<EngineEvents::State>(&event))
            result.push_back(state->state.kind);
    return result;
}

std::vector<PlaybackState::Kind> EngineHarness::statesOfOnePlay() const {
    using Kind = PlaybackState::Kind;
    std::vector<Kind> result;
    bool ranDry = false;       // a buffering after playing is held back as the output running dry
    bool reconnecting = false; // an attempt to reconnect came since the last state
    // Example: states buffering, playing, buffering, playing, stopped give buffering, playing,
    // stopped. The second buffering is held as running dry, and the playing after it is skipped.
    for (const auto& event : events_) {
        if (std::holds_alternative<EngineEvents::Reconnecting>(event)) {
            // A held buffering followed by a reconnect attempt belonged to the reconnect, so it is
            // emitted here, ahead of the attempt.
            if (std::exchange(ranDry, false))
                result.push_back(Kind::buffering); // the reconnect's, said before it was
            reconnecting = true;
            continue;
        }
        const auto* state = std::get_if<EngineEvents::State>(&event);
        if (!state)
            continue;
        const Kind kind = state->state.kind;
        const bool afterPlaying = !result.empty() && result.back() == Kind::playing;
        // The exchange clears ranDry on every state. If the next state is not playing, the held
        // buffering is dropped and this state is handled normally, as with stopped after running
        // dry.
        if (std::exchange(ranDry, false) && kind == Kind::playing) {
            reconnecting = false;
            continue; // primed again
        }
        if (kind == Kind::buffering && afterPlaying && !reconnecting)
            ranDry = true;
        else
            result.push_back(kind);
        reconnecting = false;
    }
    return result;
}

std::vector<StreamMetadataEvent> EngineHarness::metadata() const {
    std::vector<StreamMetadataEvent> result;
    for (const auto& event : events_)
        if (auto* metadata = std::get_if<EngineEvents::Metadata>(&event))
            result.push_back(metadata->metadata);
    return result;
}

std::vector<EngineEvents::Reconnecting> EngineHarness::reconnects() const {
    std::vector<EngineEvents::Reconnecting> result;
    for (const auto& event : events_)
        if (auto* reconnect = std::get_if<EngineEvents::Reconnecting>(&event))
            result.push_back(*reconnect);
    return result;
}

bool eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + hangGuard;
    // The condition is checked before each 5 ms sleep. The function returns false only when the
    // hangGuard deadline has passed and the condition is still false.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // how often it looks
    }
    return true;
}

std::string describe(PlaybackState::Kind kind) {
    switch (kind) {
    case PlaybackState::Kind::failed:
        return "failed";
    case PlaybackState::Kind::stopped:
        return "stopped";
    case PlaybackState::Kind::buffering:
        return "buffering";
    case PlaybackState::Kind::playing:
        return "playing";
    case PlaybackState::Kind::paused:
        return "paused";
    }
    // This is reached only for a value outside the listed kinds.
    return "?";
}

std::size_t loudestBand(const AudioFrame& frame) {
    // max_element returns the first of equal maxima, so a tie goes to the lowest band index.
    return static_cast<std::size_t>(std::max_element(frame.bands.begin(), frame.bands.end()) -
                                    frame.bands.begin());
}

std::vector<std::string> titlesOf(const EngineHarness& harness) {
    std::vector<std::string> result;
    for (const auto& event : harness.metadata())
        if (event.kind == StreamMetadataEvent::Kind::title)
            result.push_back(event.text);
    return result;
}

const std::string& toneMp3Bytes() {
    // The file is read once, on the first call, and the same string is returned for the rest of
    // the process.
    static const std::string bytes = [] {
        std::ifstream in(toneMp3(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

} // namespace ZazidEvoz::testkit

// GoogleTest finds this by argument-dependent lookup, so it must sit in the namespace that
// declares PlaybackState.
void ZazidEvoz::PrintTo(PlaybackState::Kind kind, std::ostream* out) {
    *out << testkit::describe(kind);
}
