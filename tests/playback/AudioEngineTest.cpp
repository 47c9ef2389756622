#include "ZazidEvoz/playback/AudioEngine.hpp"

#include "EngineTestKit.hpp"
#include "ZazidEvoz/platform/FaultInjection.hpp"
#include "support/HeldPassage.hpp"
#include "support/Sandbox.hpp"
#include "support/StreamServer.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace ZazidEvoz;
using namespace ZazidEvoz::testkit;
using namespace std::chrono_literals;
using Kind = PlaybackState::Kind;

namespace {

// What the SDL "disk" driver wrote since `offset`, as float samples.
std::vector<float> capturedSamples(const std::filesystem::path& file, std::size_t offset) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset * sizeof(float)));
    std::vector<float> samples;
    float sample;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
        samples.push_back(sample);
    return samples;
}

float peakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

std::size_t sampleCount(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size / sizeof(float);
}

// Whether what the output wrote since `offset` ends in 0.05 s of silence. What it had mixed
// before a pause or a mute may still come after it; silence follows and stays.
bool endsInSilence(const std::filesystem::path& file, std::size_t offset) {
    constexpr std::ptrdiff_t samples = 4800;
    const auto written = capturedSamples(file, offset);
    return written.size() > samples && peakOf({written.end() - samples, written.end()}) == 0.0f;
}

// Every time rule of the engine's attempts at a hang's length: each attempt then ends by itself
// however busy the machine, not because a look-up, a format trial or a station's time to answer
// took longer than they would on an idle one.
void onlyAHangEndsAnAttempt(AudioEngine& engine) {
    engine.answerTime = engine.typeLookUpTime = engine.formatTrialTime = hangGuard;
}

StreamSpec icyStream() {
    StreamSpec spec;
    spec.media = toneMp3();
    spec.metaint = 2000;
    spec.icyName = "Test Radio";
    spec.burstSeconds = 1;
    return spec;
}

} // namespace

TEST(AudioEngine, PlaysAnIcyStreamEndToEnd) {
    auto capture = makeTemporaryFolder("capture") / "output.raw";
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment file("SDL_DISKAUDIOFILE", capture.c_str());
    StreamServer server;
    server.addStream("/radio", icyStream());
    server.setTitle("/radio", "Artist - First Song");
    server.start();

    EngineHarness harness;
    AudioEngine& engine = harness.engine();
    engine.play({server.url("/radio"), std::nullopt, true});
    EXPECT_EQ(engine.elapsed(), 0.0);
    ASSERT_TRUE(harness.waitForState(Kind::playing));
    ASSERT_TRUE(harness.waitFor([&] {
        std::set<StreamMetadataEvent::Kind> kinds;
        for (const auto& event : harness.metadata())
            kinds.insert(event.kind);
        return kinds.size() == 3;
    }));
    auto metadata = harness.metadata();
    EXPECT_NE(std::find(metadata.begin(), metadata.end(), StreamMetadataEvent::stationName("Test Radio")),
              metadata.end());
    EXPECT_NE(std::find(metadata.begin(), metadata.end(),
                        StreamMetadataEvent::format("MP3 \u00B7 48000 Hz \u00B7 stereo \u00B7 128 kbps")),
              metadata.end());
    EXPECT_NE(std::find(metadata.begin(), metadata.end(), StreamMetadataEvent::title("Artist - First Song")),
              metadata.end());
    EXPECT_EQ(harness.states().front(), Kind::buffering);

    // The tone reaches the output and the analyser sees it in its own band (468.75 Hz is FFT
    // bin 20, alone in band 19) once its levels have risen.
    ASSERT_TRUE(harness.waitFor([&] { return engine.elapsed() > 0.5; }));
    EXPECT_TRUE(harness.waitFor([&] { return loudestBand(engine.analyzer().analyze()) == 19u; }));
    EXPECT_GT(peakOf(capturedSamples(capture, 0)), 0.05f); // the tone is at 1/8 of full scale

    // Paused: the output is silent and the ring is not consumed. The pause waits for a render
    // call under way, so the count of played frames stands from here.
    engine.pause();
    EXPECT_EQ(engine.state().kind, Kind::paused);
    const double elapsedAtPause = engine.elapsed();
    const std::size_t pausedFrom = sampleCount(capture);
    EXPECT_TRUE(harness.waitFor([&] { return endsInSilence(capture, pausedFrom); }));
    EXPECT_EQ(engine.elapsed(), elapsedAtPause);

    engine.resume();
    ASSERT_TRUE(harness.waitFor([&] { return engine.elapsed() > elapsedAtPause + 0.3; }));

    // A changed output device is opened anew and playback goes on.
    engine.outputConfigurationChanged();
    double elapsedAtChange = engine.elapsed();
    ASSERT_TRUE(harness.waitFor([&] { return engine.elapsed() > elapsedAtChange + 0.2; }));

    engine.setMuted(true);
    const std::size_t mutedFrom = sampleCount(capture);
    EXPECT_TRUE(harness.waitFor([&] { return endsInSilence(capture, mutedFrom); }));
    EXPECT_GT(engine.analyzer().analyze().levelLeft, 0.0f)
        << "the analyser hears the sound whatever the volume";

    engine.stop();
    EXPECT_EQ(engine.state().kind, Kind::stopped);
    EXPECT_EQ(engine.elapsed(), 0.0);
    harness.drain();
    EXPECT_EQ(harness.statesOfOnePlay(), (std::vector<Kind>{Kind::buffering, Kind::playing, Kind::paused,
                                                            Kind::buffering, Kind::playing, Kind::stopped}));
}

// A typical station puts a block every second of audio or so, long after the decoder has set
// the stream up, and every title comes from the stream the decoder plays: one holding a NUL
// too, which ffmpeg, reading the blocks as C strings, would never name.
TEST(AudioEngine, StreamTitlesComeFromTheDecodersOwnConnection) {
    StreamServer server;
    StreamSpec spec;
    spec.media = toneMp3();
    spec.metaint = 16000;
    spec.startOffset = 1013; // mid-frame, as stations start a listener
    server.addStream("/radio", spec);
    server.setTitle("/radio", "Artist - First");
    server.start();

    EngineHarness harness;
    harness.engine().play({server.url("/radio"), std::nullopt, true});
    ASSERT_TRUE(harness.waitForState(Kind::playing));
    auto titles = [&] { return titlesOf(harness); };
    EXPECT_TRUE(harness.waitFor([&] { return !titles().empty(); })) << "no title after playing";
    const struct {
        std::string sent, named;
    } changes[] = {
        {"Artist - Second", "Artist - Second"},
        {std::string("NUL\0Inside - Third", 18), "NULInside - Third"},
        {"Artist - Fourth", "Artist - Fourth"},
    };
    for (const auto& change : changes) {
        server.setTitle("/radio", change.sent);
        EXPECT_TRUE(harness.waitFor([&] { return !titles().empty() && titles().back() == change.named; }))
            << change.named;
    }
    EXPECT_EQ(titles(), (std::vector<std::string>{"Artist - First", "Artist - Second", "NULInside - Third",
                                                  "Artist - Fourth"}));
}

// At a small interval the first block arrives while ffmpeg still sets the stream up, and its
// dump of the stream's tags repeats the title after the real one: that copy must not cut it
// at a quote, a semicolon or the words of ffmpeg's own update line into a song change of its own.
TEST(AudioEngine, TitlesWithQuotesAndSemicolonsArriveWholeAtEveryInterval) {
    for (std::size_t metaint : {2000, 8192, 16000})
        for (std::string first :
             {"Rock 'n' Roll - Song", "A - B; C", "Talk - Metadata update for StreamTitle: Explained"}) {
            StreamServer server;
            StreamSpec spec;
            spec.media = toneMp3();
            spec.metaint = metaint;
            server.addStream("/radio", spec);
            server.setTitle("/radio", first);
            server.start();

            EngineHarness harness;
            harness.engine().play({server.url("/radio"), std::nullopt, true});
            auto titles = [&] { return titlesOf(harness); };
            ASSERT_TRUE(harness.waitFor([&] { return !titles().empty(); })) << metaint << " " << first;
            // A later title comes after everything ffmpeg printed while it opened the stream.
            server.setTitle("/radio", "Next - Song");
            ASSERT_TRUE(harness.waitFor([&] { return titles().back() == "Next - Song"; }))
                << metaint << " " << first;
            EXPECT_EQ(titles(), (std::vector<std::string>{first, "Next - Song"})) << metaint;
        }
}

TEST(AudioEngine, VolumeIsClamped) {
    EngineHarness harness;
    AudioEngine& engine = harness.engine();
    EXPECT_FLOAT_EQ(engine.volume(), 0.8f);
    struct Case {
        float set, stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.0f}};
    for (auto c : cases) {
        engine.setVolume(c.set);
        EXPECT_EQ(engine.volume(), c.stored) << c.set;
    }
    engine.pause(); // nothing plays: no effect
    engine.resume();
    EXPECT_EQ(engine.state().kind, Kind::stopped);
    harness.drain();
    EXPECT_TRUE(harness.events().empty());
}

TEST(AudioEngine, PausedWhileBufferingStaysPausedUntilResumed) {
    EngineHarness harness;
    AudioEngine& engine = harness.engine();
    engine.play({toneMp3().string(), std::nullopt, false});
    engine.pause();
    EXPECT_EQ(engine.state().kind, Kind::paused);
    // The decoder runs on and fills the ring; the output stays silent. Past the priming, the
    // decoder has decided whether the play starts: it stays paused.
    ASSERT_TRUE(harness.waitFor([&] { return engine.bufferedSamples() >= 2 * AudioEngine::primeFrames; }));
    EXPECT_EQ(engine.state().kind, Kind::paused);
    harness.drain();
    EXPECT_EQ(harness.states(), (std::vector<Kind>{Kind::buffering, Kind::paused}));
    EXPECT_EQ(engine.elapsed(), 0.0);

    engine.resume();
    EXPECT_EQ(engine.state().kind, Kind::playing);
    ASSERT_TRUE(harness.waitFor([&] { return engine.elapsed() > 0.1; }));
    engine.resume(); // already playing: nothing happens
    harness.drain();
    EXPECT_EQ(harness.statesOfOnePlay(), (std::vector<Kind>{Kind::buffering, Kind::paused, Kind::playing}));
}

TEST(AudioEngine, LocalFilesPlayToTheirEnd) {
    auto longer = sineFile("engine-1s.wav", 440, 1.0);
    auto shorter = sineFile("engine-0.2s.wav", 440, 0.2);
    struct Case {
        std::string url;
        std::vector<Kind> states;
    } cases[] = {
        {longer.string(), {Kind::buffering, Kind::playing, Kind::stopped}},
        {"file://" + shorter.string(),
         {Kind::buffering, Kind::stopped}}, // never primed: tail played on drain
    };
    for (const auto& c : cases) {
        EngineHarness harness;
        harness.engine().play({c.url, std::nullopt, false});
        ASSERT_TRUE(harness.waitFor([&] { return harness.count<EngineEvents::Ended>() == 1; })) << c.url;
        EXPECT_EQ(harness.statesOfOnePlay(), c.states) << c.url;
        EXPECT_EQ(harness.engine().state().kind, Kind::stopped);
        EXPECT_GT(harness.engine().elapsed(), 0.15);
    }
}

TEST(AudioEngine, FiniteSourceFailuresAreFinal) {
    auto folder = makeTemporaryFolder("files");
    auto empty = folder / "empty.mp3";
    std::ofstream(empty).put('\0');
    EngineHarness harness;
    harness.engine().play({empty.string(), std::nullopt, false});
    ASSERT_TRUE(harness.waitForState(Kind::failed));
    EXPECT_FALSE(harness.engine().state().message.empty());
    EXPECT_TRUE(harness.reconnects().empty());
}

TEST(AudioEngine, DroppedStreamReconnectsAndPlaysAgain) {
    StreamServer server;
    StreamSpec spec = icyStream();
    spec.dropAfterBytes = 2 * streamBytesPerSecond;
    spec.refuseAfterDrop =
        3; // outlasts ffmpeg's own retries (after 0, 1 and 3 s), so the drop reaches the engine
    server.addStream("/radio", spec);
    server.start();

    auto sleeper = std::make_shared<platform::RecordingSleeper>();
    EngineHarness harness(sleeper);
    harness.engine().play({server.url("/radio"), std::nullopt, true});
    ASSERT_TRUE(harness.waitFor([&] { return !harness.reconnects().empty(); }));
    EXPECT_EQ(harness.reconnects().front().attempt, 1);
    EXPECT_EQ(harness.reconnects().front().of, 6);
    ASSERT_TRUE(harness.waitFor([&] {
        auto states = harness.states();
        return std::count(states.begin(), states.end(), Kind::playing) >= 2;
    }));
    EXPECT_EQ(sleeper->pauses().front(), 1000ms);
    EXPECT_GE(server.connections("/radio"), 5);
}

TEST(AudioEngine, CleanEndsOfALiveStreamNeverUseUpTheAttempts) {
    // A decoder that delivers a little audio and exits with status 0, as ffmpeg does when a
    // station drops the connection.
    auto clip = sineFile("engine-0.6s.wav", 440, 0.6);
    auto fake = writeScript(makeTemporaryFolder("fake") / "ffmpeg",
                            "exec " + ffmpegPath() + " -hide_banner -nostdin -loglevel info -i '" +
                                clip.string() + "' -f f32le -acodec pcm_f32le -ar 48000 -ac 2 -\n");
    ScopedEnvironment tool("ZINTRARADIO_FFMPEG", fake.c_str());
    auto sleeper = std::make_shared<platform::RecordingSleeper>();
    EngineHarness harness(sleeper);
    harness.engine().play({"http://127.0.0.1:9/radio", std::nullopt, true});
    ASSERT_TRUE(harness.waitFor([&] { return harness.reconnects().size() >= 8; }));
    for (const auto& reconnect : harness.reconnects())
        EXPECT_EQ(reconnect.attempt, 1);
    for (auto pause : sleeper->pauses())
        EXPECT_EQ(pause, 1000ms);
    auto states = harness.states();
    EXPECT_EQ(std::count(states.begin(), states.end(), Kind::failed), 0);
    EXPECT_GE(std::count(states.begin(), states.end(), Kind::playing), 8);
}

// Each pause waits until the test lets it go. With OnStop::holds a stop does not end it
// either: it stands for a thread that the scheduler leaves waiting after it was told to stop.
class HeldSleeper final : public platform::Sleeper {
public:
    enum class OnStop { wakes, holds };
    explicit HeldSleeper(OnStop onStop = OnStop::wakes) : onStop_(onStop) {}

    bool sleepFor(std::chrono::milliseconds, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        ++waiting_;
        if (onStop_ == OnStop::wakes)
            return changed_.wait(lock, stop, [this] { return released_; });
        changed_.wait(lock, [this] { return released_; });
        return !stop.stop_requested();
    }
    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    const OnStop onStop_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    int waiting_ = 0;
    bool released_ = false;
};

TEST(AudioEngine, APauseWhileReconnectingStopsTheAttemptsAndResumeStartsThemAfresh) {
    auto sleeper = std::make_shared<HeldSleeper>();
    EngineHarness harness(sleeper);
    harness.engine().play({"http://127.0.0.1:9/radio", std::nullopt, true});
    ASSERT_TRUE(harness.waitFor([&] { return sleeper->waiting() == 1; }));
    harness.engine().pause();
    ASSERT_TRUE(harness.waitForState(Kind::paused));
    sleeper->release(); // from now on no pause holds an attempt back
    harness.engine().resume();
    ASSERT_TRUE(harness.waitForState(Kind::failed));
    const auto reconnects = harness.reconnects();
    ASSERT_EQ(reconnects.size(), 7u);
    EXPECT_EQ(reconnects[1].attempt, 1) << "the attempts before the pause ended with it";
    const auto states = harness.states();
    const auto paused = std::find(states.begin(), states.end(), Kind::paused);
    ASSERT_NE(paused, states.end());
    EXPECT_EQ(*(paused + 1), Kind::buffering) << "resuming a station starts it again";
}

// A run retired while its pump rests may still find audio in its pipe when it runs again, and
// that may be after the next run has queued a title. The fake decoder stages it: the first
// run has no log (so its pump rests in the pacing sleeper, which holds it) and, once told,
// leaves 2048 frames in its pipe; the second sends 512 frames, a title and its station's name,
// and then, once told, audio without end.
TEST(AudioEngine, ATitleWaitsForItsOwnRunsAudioWhateverARetiredRunStillReads) {
    const auto folder = makeTemporaryFolder("retired");
    for (const char* name : {"first.fifo", "second.fifo"})
        ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
    auto fake = writeScript(folder / "ffmpeg", "dir='" + folder.string() + "'\n" + R"(
case "$*" in
*first-station*)
    exec 2>&-
    echo $$ > "$dir/first.pid"
    read go < "$dir/first.fifo"
    head -c 384000 /dev/zero
    read go < "$dir/first.fifo"
    head -c 16384 /dev/zero
    : > "$dir/first.left"
    exec sleep 600 ;;
*)
    head -c 4096 /dev/zero
    echo '[http @ 0x1] [verbose] Metadata update for StreamTitle: Artist - Next' >&2
    echo '[info]       icy-name        : Next Radio' >&2
    read go < "$dir/second.fifo"
    exec cat /dev/zero ;;
esac
)");
    ScopedEnvironment tool("ZINTRARADIO_FFMPEG", fake.c_str());
    const auto letThrough = [&](const char* fifo) { std::ofstream(folder / fifo) << "go\n"; };
    auto rest = std::make_shared<HeldSleeper>(HeldSleeper::OnStop::holds);
    EngineHarness harness(platform::systemSleeper(), rest);
    struct LetGoAtEnd {
        HeldSleeper& rest;
        ~LetGoAtEnd() { rest.release(); } // before the engine joins the held thread
    } letGoAtEnd{*rest};
    AudioEngine& engine = harness.engine();

    // Paused, the ring holds still: the pump rests once it has taken the whole second.
    engine.play({"first-station", std::nullopt, false});
    engine.pause();
    letThrough("first.fifo");
    ASSERT_TRUE(harness.waitFor([&] { return rest->waiting() == 1; }));
    letThrough("first.fifo");
    ASSERT_TRUE(harness.waitFor([&] { return std::filesystem::exists(folder / "first.left"); }));
    int firstDecoder = 0;
    std::ifstream(folder / "first.pid") >> firstDecoder;

    // The next play queues its title; then the retired pump takes what its pipe held.
    engine.play({"next-station", std::nullopt, true});
    const std::size_t nextPlay = harness.events().size();
    ASSERT_TRUE(harness.waitFor([&] {
        auto metadata = harness.metadata();
        return std::find(metadata.begin(), metadata.end(), StreamMetadataEvent::stationName("Next Radio")) !=
               metadata.end();
    }));
    rest->release();
    ASSERT_TRUE(harness.waitFor([&] {
        auto children = childProcesses(); // reaped once its pump has ended
        return std::find(children.begin(), children.end(), firstDecoder) == children.end();
    }));

    letThrough("second.fifo");
    auto isTitle = [](const EngineEvent& event) {
        auto* metadata = std::get_if<EngineEvents::Metadata>(&event);
        return metadata && metadata->metadata == StreamMetadataEvent::title("Artist - Next");
    };
    ASSERT_TRUE(harness.waitFor(
        [&] { return std::any_of(harness.events().begin(), harness.events().end(), isTitle); }));
    const auto& events = harness.events();
    const auto heard = std::find_if(events.begin() + nextPlay, events.end(), isTitle);
    const auto playing = std::find_if(events.begin() + nextPlay, events.end(), [](const EngineEvent& event) {
        auto* state = std::get_if<EngineEvents::State>(&event);
        return state && state->state.kind == Kind::playing;
    });
    EXPECT_LT(playing - events.begin(), heard - events.begin())
        << "the title was reported heard before any of its run's audio could play";
}

// A pause, stop or play retires the running play and clears the ring while its pump may be
// about to put a piece of audio into it. The test point holds the pump right there until the
// play is retired; the retired pump must then put nothing into the cleared ring.
TEST(AudioEngine, ARetiredPlayPutsNoAudioIntoTheClearedRing) {
    StreamServer server;
    server.addStream("/radio", icyStream());
    server.start();
    for (const std::string retire : {"pause", "stop"}) {
        SCOPED_TRACE(retire);
        EngineHarness harness;
        AudioEngine& engine = harness.engine();
        engine.play({server.url("/radio"), std::nullopt, true});
        ASSERT_TRUE(harness.waitForState(Kind::playing));
        const auto decoders = childProcesses();
        ASSERT_EQ(decoders.size(), 1u);

        HeldPassage held(platform::TestPoint::RingWrite);
        ASSERT_TRUE(harness.waitFor([&] { return held.isHeld(); }));
        if (retire == "pause")
            engine.pause();
        else
            engine.stop();
        ASSERT_EQ(engine.bufferedSamples(), 0u);
        held.release();
        // Its decoder is reaped once the retired pump has ended.
        ASSERT_TRUE(harness.waitFor([&] {
            auto children = childProcesses();
            return std::find(children.begin(), children.end(), decoders.front()) == children.end();
        }));
        EXPECT_EQ(engine.bufferedSamples(), 0u) << "the retired play's audio waits to be heard";
    }
}

// A thread posts the state it set once it has let the engine's lock go; the main thread may
// change the state meanwhile, here a pause while the decoder's start is on its way. The test
// point holds the decoder between its change and its post until the pause was posted: what
// the application is told last must be the pause, or it shows a play the engine has left
// and its next toggle pauses again instead of resuming.
TEST(AudioEngine, AStartPostedAfterAPauseDoesNotOutliveIt) {
    StreamServer server;
    server.addStream("/radio", icyStream());
    server.start();
    EngineHarness harness;
    AudioEngine& engine = harness.engine();
    engine.play({server.url("/radio"), std::nullopt, true});
    HeldPassage held(platform::TestPoint::StateReport);
    ASSERT_TRUE(harness.waitFor([&] { return held.isHeld(); }));
    // The held report is the play's start; with its pump held, the output may have run dry since.
    const Kind started = engine.state().kind;
    ASSERT_TRUE(started == Kind::playing || (started == Kind::buffering && engine.elapsed() > 0.0))
        << describe(started);
    const auto decoders = childProcesses();
    ASSERT_EQ(decoders.size(), 1u);
    engine.pause();
    held.release();
    // The paused live stream's pump ends after its post, then its decoder is reaped.
    ASSERT_TRUE(harness.waitFor([&] {
        auto children = childProcesses();
        return std::find(children.begin(), children.end(), decoders.front()) == children.end();
    }));
    harness.drain();
    EXPECT_EQ(engine.state().kind, Kind::paused);
    ASSERT_FALSE(harness.states().empty());
    EXPECT_EQ(describe(harness.states().back()), "paused") << "the application is left showing the play";
    engine.resume();
    EXPECT_TRUE(harness.waitForState(Kind::playing));
}

// A play that fails retires itself and reports its failure in one step that acts on that play
// alone. The test point holds the failing decoder thread once its play has ended, while a new
// play starts and plays: let go, the failure must neither take the new play's decoder nor be
// reported over the new play, where the application would show the old error and, for a queue,
// pass over the entry that plays.
TEST(AudioEngine, AFailureActsOnItsOwnPlayAloneThoughANewOneStartedMeanwhile) {
    const auto broken = makeTemporaryFolder("failure") / "broken.mp3";
    std::ofstream(broken) << "no sound in here";
    StreamServer server;
    server.addStream("/radio", icyStream());
    server.start();
    EngineHarness harness;
    AudioEngine& engine = harness.engine();
    HeldPassage held(platform::TestPoint::PlaybackFailure);
    engine.play({broken.string(), std::nullopt, false});
    ASSERT_TRUE(harness.waitFor([&] { return held.isHeld(); }));

    engine.play({server.url("/radio"), std::nullopt, true});
    ASSERT_TRUE(harness.waitForState(Kind::playing));
    const auto newPlay = harness.states().size();
    // The failing thread posts its failure last of what it does.
    std::atomic<bool> failureReported{false};
    platform::FaultInjection::onPassing(platform::TestPoint::StateReport, [&] {
        if (std::this_thread::get_id() == held.heldThread())
            failureReported = true;
    });
    held.release();
    ASSERT_TRUE(harness.waitFor([&] { return failureReported.load(); }));
    harness.drain();

    const auto states = harness.states();
    EXPECT_EQ(std::find(states.begin() + static_cast<std::ptrdiff_t>(newPlay), states.end(), Kind::failed),
              states.end())
        << "the old play's failure was reported over the new play";
    EXPECT_NE(engine.state().kind, Kind::failed);
    // It plays on from its own decoder.
    const double elapsed = engine.elapsed();
    EXPECT_TRUE(harness.waitFor([&] { return engine.elapsed() > elapsed + 1.0; }));
    EXPECT_TRUE(harness.reconnects().empty()) << "the new play's decoder was taken";
}

TEST(AudioEngine, UnreachableStreamFailsAfterSixAttempts) {
    auto sleeper = std::make_shared<platform::RecordingSleeper>();
    EngineHarness harness(sleeper);
    // A port that no one listens on: every run fails at once without audio.
    LocalHttpServer closed;
    closed.start();
    std::string url = closed.url("/gone");
    closed.stop();
    harness.engine().play({url, std::nullopt, true});
    ASSERT_TRUE(harness.waitForState(Kind::failed));
    auto reconnects = harness.reconnects();
    ASSERT_EQ(reconnects.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reconnects[i].attempt, i + 1);
    std::vector<std::chrono::milliseconds> expected = {1s, 2s, 3s, 4s, 5s, 6s};
    EXPECT_EQ(sleeper->pauses(), expected);
    EXPECT_EQ(harness.engine().state().message,
              "The station could not be reached (Couldn't connect to server).");
    auto states = harness.states();
    EXPECT_EQ(std::count(states.begin(), states.end(), Kind::playing), 0);
}

// A station that takes every connection, reads the request, sends `answer` (nothing, its
// headers, the start of a page, a blip of audio) and then nothing more: it holds the
// connection open, or closes it, or resets it.
class FixedAnswerStation {
public:
    enum class Then { holds, closes, resets };
    explicit FixedAnswerStation(std::string answer, Then then = Then::holds)
        : answer_(std::move(answer)), then_(then) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FixedAnswerStation() {
        ::shutdown(listener_, SHUT_RDWR); // ends the accept()
        thread_.join();
        for (int connection : connections_)
            ::close(connection);
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/radio"; }

private:
    void serve() {
        for (;;) {
            int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            connections_.push_back(connection);
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
                if (count <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(count));
            }
            if (!answer_.empty())
                ::send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            if (then_ == Then::resets) {
                const linger abort{1, 0}; // a close that sends a reset
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
            if (then_ != Then::holds) {
                connections_.pop_back();
                ::close(connection);
            }
        }
    }

    const std::string answer_;
    const Then then_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> connections_; // serve() only, then the destructor
    std::thread thread_;
};

TEST(AudioEngine, AStationThatNeverSendsAudioIsGivenUpInSecondsAndSaidToBeUnreachable) {
    for (bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "answers, then nothing" : "never answers");
        FixedAnswerStation station(answers ? "HTTP/1.0 200 OK\r\nicy-name: Silent\r\n\r\n" : "");
        auto sleeper = std::make_shared<platform::RecordingSleeper>();
        EngineHarness harness(sleeper);
        harness.engine().answerTime = 1s;
        harness.engine().play({station.url(), std::nullopt, true});
        ASSERT_TRUE(harness.waitForState(Kind::failed));
        EXPECT_EQ(harness.reconnects().size(), 6u);
        EXPECT_EQ(harness.engine().state().message,
                  "The station could not be reached (no answer from the station).");
    }
}

// A station that sends a blip of audio and then drops, again and again: a connection brings the
// station back only with a playable amount of audio, so such a station fails after its attempts
// as one that never played, with its reason, and never shows as playing: the blips do not add up
// to a start of their own either.
TEST(AudioEngine, AStationThatSendsABlipAndDropsFailsAfterItsAttempts) {
    const std::string blip = toneMp3Bytes().substr(0, streamBytesPerSecond / 10); // 0.1 s
    const struct {
        FixedAnswerStation::Then then;
        std::string message;
    } cases[] = {
        {FixedAnswerStation::Then::resets,
         "The station could not be reached (Failure when receiving data from the peer)."},
        {FixedAnswerStation::Then::closes, "The station could not be reached (stream interrupted)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FixedAnswerStation station("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + blip, c.then);
        auto sleeper = std::make_shared<platform::RecordingSleeper>();
        EngineHarness harness(sleeper);
        onlyAHangEndsAnAttempt(harness.engine());
        harness.engine().play({station.url(), std::nullopt, true});
        // Attempts that start again at 1 go on for ever: the seventh is as good as the end.
        ASSERT_TRUE(harness.waitFor([&] {
            return (harness.engine().state().kind == Kind::failed &&
                    harness.states().back() == Kind::failed) ||
                   harness.reconnects().size() > 6;
        }));
        std::vector<int> attempts;
        for (const auto& reconnect : harness.reconnects())
            attempts.push_back(reconnect.attempt);
        EXPECT_EQ(attempts, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(harness.engine().state().message, c.message);
        const auto states = harness.states();
        EXPECT_EQ(std::count(states.begin(), states.end(), Kind::playing), 0);
    }
}

// A web page where the stream should be (a maintenance page, a soft 404, a captive portal):
// whether it comes at once or after the station played, the station is asked again only as
// often as one that drops, the play fails as one that drops does, and the message says what
// came. Every request beyond the look-up of its type, the first connection and the retry at
// once after a drop follows a pause of a second or more.
TEST(AudioEngine, AWebPageWhereTheStreamShouldBeIsAskedForNoMoreOftenThanADroppedStation) {
    const std::string& tone = toneMp3Bytes();
    LocalHttpServer server;
    std::atomic<int> requests{0};
    const auto page = [](httplib::Response& response) {
        response.set_content("<html><body>Back soon</body></html>", "text/html; charset=utf-8");
    };
    server.server.Get("/page", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        page(response);
    });
    // Long enough for the decoder to give up on it as no sound; it does not begin as markup
    // does, so it goes to the decoder.
    server.server.Get("/long-page", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("Back soon. " + std::string(200000, 'x'), "text/html");
    });
    // Three seconds of the stream to its first two listeners (the engine's look at its type and
    // the decoder's connection), which then drops, and the page for good.
    server.server.Get("/played", [&](const httplib::Request&, httplib::Response& response) {
        if (++requests > 2)
            return page(response);
        response.set_chunked_content_provider("audio/mpeg", [&tone](std::size_t, httplib::DataSink& sink) {
            sink.write(tone.data(), 3 * streamBytesPerSecond);
            sink.done();
            return true;
        });
    });
    server.start();

    const struct {
        std::string path;
        std::vector<Kind> states;
    } cases[] = {
        {"/page", {Kind::buffering, Kind::failed}},
        {"/long-page", {Kind::buffering, Kind::failed}},
        {"/played", {Kind::buffering, Kind::playing, Kind::buffering, Kind::failed}},
    };
    for (const auto& [path, states] : cases) {
        SCOPED_TRACE(path);
        requests = 0;
        auto sleeper = std::make_shared<platform::RecordingSleeper>();
        EngineHarness harness(sleeper);
        // Every attempt ends by itself, the page's and the decoder's: the look-up of the type is
        // made once and the stream that played is not given up as one of another format.
        onlyAHangEndsAnAttempt(harness.engine());
        harness.engine().play({server.url(path), std::nullopt, true});
        ASSERT_TRUE(harness.waitForState(Kind::failed));
        EXPECT_EQ(harness.engine().state().message, "The station sent a web page instead of audio.");
        EXPECT_EQ(harness.reconnects().size(), 6u);
        const auto pauses = sleeper->pauses();
        const auto paused = std::count_if(pauses.begin(), pauses.end(), [](auto pause) { return pause >= 1s; });
        EXPECT_LE(requests.load(), paused + 3) << "pauses " << pauses.size();
        EXPECT_EQ(harness.statesOfOnePlay(), states);
    }
}

// A portal that sends the start of its page and holds the connection: the decoder gives up on
// what it read of it and ends while the station's relay still waits for the rest. The play
// fails as a page, not as a station that could not be reached. The page does not begin as
// markup does, so it goes to the decoder, which starts late, once the whole start of the page
// waits in its pipe, so the relay is sure to wait by then.
TEST(AudioEngine, APageThatNeverEndsIsSaidAsAPageThoughTheDecoderEndsFirst) {
    const std::string page = "Back soon. " + std::string(40000, 'x');
    FixedAnswerStation station("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page);
    const auto folder = makeTemporaryFolder("late-decoder");
    auto fake = writeScript(folder / "ffmpeg", "head -c " + std::to_string(page.size()) + " > '" +
                                                   (folder / "page").string() + "'\nexec " + ffmpegPath() +
                                                   " \"$@\" < '" + (folder / "page").string() + "'\n");
    ScopedEnvironment tool("ZINTRARADIO_FFMPEG", fake.c_str());
    auto sleeper = std::make_shared<platform::RecordingSleeper>();
    EngineHarness harness(sleeper);
    harness.engine().answerTime = hangGuard; // only against a hang: each decoder ends by itself
    harness.engine().play({station.url(), std::nullopt, true});
    ASSERT_TRUE(harness.waitForState(Kind::failed));
    EXPECT_EQ(harness.engine().state().message, "The station sent a web page instead of audio.");
    EXPECT_EQ(harness.reconnects().size(), 6u);
}

// A portal's page that never ends and keeps coming, slower than the decoder could ever give
// up on it: its first bytes say it is a page, so each attempt ends there instead of once the
// station's time to answer is up (here only a hang's).
TEST(AudioEngine, APageThatNeverEndsIsSaidAsAPageByItsFirstBytes) {
    const auto page = makeTemporaryFolder("portal") / "portal.html";
    std::ofstream(page) << "<!DOCTYPE html>\n<html><head><title>Portal</title></head><body>\n"
                        << "<p>Please wait while we connect you.</p>\n</body></html>\n";
    StreamServer server;
    StreamSpec spec;
    spec.media = page;
    spec.contentType = "text/html; charset=utf-8";
    spec.bytesPerSecond = 100;
    spec.burstSeconds = 1;
    server.addStream("/portal", spec);
    server.start();
    auto sleeper = std::make_shared<platform::RecordingSleeper>();
    EngineHarness harness(sleeper);
    harness.engine().answerTime = hangGuard;
    harness.engine().play({server.url("/portal"), std::nullopt, true});
    ASSERT_TRUE(harness.waitForState(Kind::failed)) << harness.reconnects().size() << " attempts ended";
    EXPECT_EQ(harness.engine().state().message, "The station sent a web page instead of audio.");
    EXPECT_EQ(harness.reconnects().size(), 6u);
}

// A play's events reach the application only while it is the play: a name, a format or a
// title found by one of its threads just before the listener switched stations must not stand
// for the next station, which may never name itself.
TEST(AudioEngine, AnEventOfAPlayThatWasReplacedMeanwhileIsNotDelivered) {
    StreamServer server;
    StreamSpec named = icyStream();
    named.icyName = "Old Radio";
    server.addStream("/old", named);
    StreamSpec nameless = icyStream();
    nameless.icyName.clear();
    server.addStream("/new", nameless);
    server.start();

    EngineHarness harness;
    AudioEngine& engine = harness.engine();
    // The old station's first event is its name, from the headers of its answer.
    HeldPassage held(platform::TestPoint::EventReport);
    engine.play({server.url("/old"), std::nullopt, true});
    ASSERT_TRUE(harness.waitFor([&] { return held.isHeld(); }));
    engine.play({server.url("/new"), std::nullopt, true});
    held.release();
    ASSERT_TRUE(harness.waitForState(Kind::playing));
    // The new station's format: everything posted before it has been delivered or dropped.
    ASSERT_TRUE(harness.waitFor([&] {
        auto metadata = harness.metadata();
        return std::any_of(metadata.begin(), metadata.end(),
                           [](const auto& event) { return event.kind == StreamMetadataEvent::Kind::format; });
    }));
    for (const auto& event : harness.metadata())
        EXPECT_NE(event, StreamMetadataEvent::stationName("Old Radio")) << "the old station's name came through";
}

// A play that fails on its own is replaced by nothing: what it posted before its failure (its
// name, format and title, its attempts) reaches the application however late the main thread
// gets to it. The station plays, drops and then refuses for good; the test point holds the
// failing thread once its play has ended, before anything posted was delivered.
TEST(AudioEngine, APlayThatFailsStillDeliversWhatItPostedBeforeItsFailure) {
    StreamServer server;
    StreamSpec spec = icyStream();
    spec.dropAfterBytes = 2 * streamBytesPerSecond;
    spec.refuseAfterDrop = 1000;
    server.addStream("/radio", spec);
    server.setTitle("/radio", "Artist - Song");
    server.start();
    auto sleeper = std::make_shared<platform::RecordingSleeper>();
    EngineHarness harness(sleeper);
    HeldPassage held(platform::TestPoint::PlaybackFailure);
    harness.engine().play({server.url("/radio"), std::nullopt, true});
    ASSERT_TRUE(eventually([&] { return held.isHeld(); }));
    harness.drain();
    const auto metadata = harness.metadata();
    for (const auto& posted :
         {StreamMetadataEvent::stationName("Test Radio"),
          StreamMetadataEvent::format("MP3 \u00B7 48000 Hz \u00B7 stereo \u00B7 128 kbps"),
          StreamMetadataEvent::title("Artist - Song")})
        EXPECT_TRUE(std::find(metadata.begin(), metadata.end(), posted) != metadata.end())
            << "not delivered: " << posted.text;
    EXPECT_EQ(harness.reconnects().size(), 6u);
    held.release();
    ASSERT_TRUE(harness.waitForState(Kind::failed));
    EXPECT_EQ(harness.engine().state().message,
              "The station could not be reached (Server returned 503 Service Unavailable).");
}

// The same for a play that ends on its own: a song read over HTTP, too short to prime the
// output, whose title is heard as its end plays out, just before the play ends. The test point
// holds the decoder thread as it reports the end; the song is sent only once it is set.
TEST(AudioEngine, APlayThatEndsStillDeliversTheTitleHeardAsItEnded) {
    std::ifstream file(sineFile("engine-0.2s.mp3", toneFrequency, 0.2), std::ios::binary);
    const std::string song(std::istreambuf_iterator<char>(file), {});
    std::promise<void> set;
    const std::shared_future<void> sendSong = set.get_future().share();
    LocalHttpServer server;
    server.server.Get(
        "/song", [&song, sendSong](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("Icy-MetaData") == "1") // the decoder's, not the look at its type
                sendSong.wait_for(hangGuard);
            constexpr std::size_t metaint = 1000;
            std::string body;
            for (std::size_t at = 0; at < song.size(); at += metaint)
                body += song.substr(at, metaint) + icyBlock(at == 0 ? "Artist - Short Song" : "");
            response.set_header("icy-metaint", std::to_string(metaint));
            response.set_content(body, "audio/mpeg"); // of a told length: it ends
        });
    server.start();
    EngineHarness harness;
    harness.engine().play({server.url("/song"), std::nullopt, false});
    HeldPassage held(platform::TestPoint::StateReport); // the play's report of its buffering is posted
    set.set_value();
    ASSERT_TRUE(eventually([&] { return held.isHeld(); }));
    ASSERT_EQ(describe(harness.engine().state().kind), "stopped");
    harness.drain();
    EXPECT_EQ(titlesOf(harness), std::vector<std::string>{"Artist - Short Song"});
    held.release();
    EXPECT_TRUE(harness.waitFor([&] { return harness.count<EngineEvents::Ended>() == 1; }));
}

TEST(AudioEngine, RapidSwitchingLeavesNoChildrenOrDescriptors) {
    StreamServer server;
    server.addStream("/radio", icyStream());
    server.start();
    auto file = sineFile("engine-1s.wav", 440, 1.0);

    EngineHarness harness;
    AudioEngine& engine = harness.engine();
    engine.play({file.string(), std::nullopt, false}); // opens the output once
    engine.stop();
    auto settled = [] { return childProcesses().empty(); };
    ASSERT_TRUE(harness.waitFor(settled));
    auto descriptorsBefore = openDescriptors();

    for (int i = 0; i < 200; ++i) {
        if (i % 2 == 0)
            engine.play({server.url("/radio"), std::nullopt, true});
        else
            engine.play({file.string(), std::nullopt, false});
        if (i % 3 == 0) // lets some runs get as far as their decoder; what they reach is left to chance
            std::this_thread::sleep_for(5ms);
        if (i % 4 != 1)
            engine.stop();
    }
    engine.stop();
    EXPECT_TRUE(harness.waitFor(settled)) << childProcesses().size() << " children left";
    // Descriptors of the winding-down threads close with them; the server's close with its connections.
    EXPECT_TRUE(harness.waitFor([&] { return openDescriptors().size() <= descriptorsBefore.size(); }))
        << openDescriptors().size() << " open, " << descriptorsBefore.size() << " before";
    EXPECT_EQ(engine.state().kind, Kind::stopped);
}

TEST(AudioEngine, NoEventAfterDestruction) {
    StreamServer server;
    server.addStream("/radio", icyStream());
    server.start();
    bool delivered = false;
    platform::PostQueue queue;
    {
        HeldPassage held(platform::TestPoint::EventReport);
        AudioEngine engine(queue.poster());
        engine.onEvent = [&](const EngineEvent&) { delivered = true; };
        engine.play({server.url("/radio"), std::nullopt, true});
        // A thread of the play posts an event of it; the engine ends with it in the queue.
        ASSERT_TRUE(eventually([&] { return held.isHeld(); }));
        held.release();
    }
    EXPECT_TRUE(childProcesses().empty());
    queue.drain();
    EXPECT_FALSE(delivered);
}
