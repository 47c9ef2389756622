#include "EngineTestKit.hpp"
#include "ZazidEvoz/core/MediaFolders.hpp"
#include "support/HeldPassage.hpp"
#include "support/Sandbox.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <signal.h>

using namespace ZazidEvoz;
using namespace ZazidEvoz::testkit;
using namespace std::chrono_literals;
using Kind = PlaybackState::Kind;
using Clock = std::chrono::steady_clock;

namespace {

// A playing engine on a local radio stream.
struct PlayingEngine {
    StreamServer server;
    EngineHarness harness;

    PlayingEngine() {
        StreamSpec spec;
        spec.media = toneMp3();
        spec.burstSeconds = 2;
        server.addStream("/radio", spec);
        server.start();
        harness.engine().play({server.url("/radio"), std::nullopt, true});
        if (!harness.waitForState(Kind::playing))
            throw std::runtime_error("the test stream does not play");
    }

    // Seconds of audio the decoder has delivered, and so offered to a recording: what was
    // played plus what waits in the ring (up to 2 s ahead of the output).
    double deliveredSeconds() {
        AudioEngine& engine = harness.engine();
        return engine.elapsed() + double(engine.bufferedSamples()) / 2.0 / AudioEngine::sampleRate;
    }

    // Waits until the decoder has delivered `seconds` more, all offered to a recording that
    // runs: the decoder's pace, not the clock's, says when.
    bool deliverMore(double seconds = 0.5) {
        const double start = deliveredSeconds();
        return harness.waitFor([&] { return deliveredSeconds() > start + seconds; });
    }

    std::vector<std::string> failures() const {
        std::vector<std::string> messages;
        for (const auto& event : harness.events())
            if (auto* failed = std::get_if<EngineEvents::RecordingFailed>(&event))
                messages.push_back(failed->message);
        return messages;
    }
    std::vector<std::filesystem::path> saved() const {
        std::vector<std::filesystem::path> files;
        for (const auto& event : harness.events())
            if (auto* saved = std::get_if<EngineEvents::RecordingSaved>(&event))
                files.push_back(saved->url);
        return files;
    }
    // The recordings' events in the order they came, each with its file's name.
    std::vector<std::string> recordingEvents() const {
        std::vector<std::string> told;
        for (const auto& event : harness.events()) {
            if (auto* started = std::get_if<EngineEvents::RecordingStarted>(&event))
                told.push_back("started " + started->url.filename().string());
            else if (auto* audio = std::get_if<EngineEvents::RecordingHasAudio>(&event))
                told.push_back("has audio " + audio->url.filename().string());
            else if (auto* saved = std::get_if<EngineEvents::RecordingSaved>(&event))
                told.push_back("saved " + saved->url.filename().string());
            else if (auto* failed = std::get_if<EngineEvents::RecordingFailed>(&event))
                told.push_back("failed: " + failed->message);
        }
        return told;
    }
};

std::filesystem::path fakeEncoder(const std::string& body) {
    return writeScript(makeTemporaryFolder("encoder") / "ffmpeg", body);
}

} // namespace

TEST(Recorder, RecordsTaggedMp3WhereTheFoldersSay) {
    PlayingEngine playing;
    AudioEngine& engine = playing.harness.engine();
    auto file = MediaFolders::recordingURL("Test Radio", std::string("Artist - Song"),
                                           std::chrono::system_clock::now());
    engine.startRecording(file, "Song", "Artist");
    double deliveredAtStart = playing.deliveredSeconds();
    EXPECT_TRUE(engine.isRecording());
    EXPECT_EQ(engine.currentRecordingURL(), file);
    ASSERT_TRUE(playing.harness.waitFor([&] { return playing.deliveredSeconds() > deliveredAtStart + 3.0; }));
    double recordedSeconds = playing.deliveredSeconds() - deliveredAtStart;
    auto stopped = engine.stopRecording();
    EXPECT_EQ(stopped, file) << ::testing::PrintToString(playing.failures());
    EXPECT_FALSE(engine.isRecording());
    ASSERT_TRUE(playing.harness.waitFor([&] { return !playing.saved().empty(); }));
    EXPECT_EQ(playing.saved(), std::vector<std::filesystem::path>{file});
    EXPECT_EQ(playing.harness.count<EngineEvents::RecordingStarted>(), 1);
    const std::string name = file.filename().string();
    EXPECT_EQ(playing.recordingEvents(),
              (std::vector<std::string>{"started " + name, "has audio " + name, "saved " + name}));

    TagLib::MPEG::File mp3(file.c_str());
    ASSERT_TRUE(mp3.isValid());
    ASSERT_TRUE(mp3.hasID3v2Tag());
    EXPECT_EQ(mp3.ID3v2Tag()->header()->majorVersion(), 3u);
    EXPECT_EQ(mp3.ID3v2Tag()->title().to8Bit(true), "Song");
    EXPECT_EQ(mp3.ID3v2Tag()->artist().to8Bit(true), "Artist");
    EXPECT_NEAR(mp3.audioProperties()->bitrate(), 192, 3); // estimated from the file size
    double length = mp3.audioProperties()->lengthInMilliseconds() / 1000.0;
    EXPECT_NEAR(length, recordedSeconds, 1.0);
    EXPECT_EQ(engine.state().kind, Kind::playing);
    EXPECT_EQ(engine.stopRecording(), std::nullopt);
}

// An encoder that falls seconds behind (a slow folder waking up) without ever refusing audio:
// stopping the recording meanwhile still brings everything queued for it into the file.
TEST(Recorder, AnEncoderThatFellBehindStillGetsEverything) {
    PlayingEngine playing;
    AudioEngine& engine = playing.harness.engine();
    const auto folder = makeTemporaryFolder("recordings");
    auto file = folder / "late.mp3";
    // The encoder takes nothing until the test lets it start.
    const auto go = folder / "go";
    {
        ScopedEnvironment tool("ZINTRARADIO_FFMPEG",
                               fakeEncoder("while [ ! -e '" + go.string() +
                                           "' ]; do sleep 0.05; done\nexec " + ffmpegPath() + " \"$@\"\n")
                                   .c_str());
        engine.startRecording(file, "Song", "Artist");
    }
    double deliveredAtStart = playing.deliveredSeconds();
    double recordedSeconds = 0;
    {
        // Stopped while more than half of the queue (4 s) waits, and before it is full (8 s): the
        // decoder is held once it has delivered 5.5 s, however long the test takes to stop. The
        // piece it was about to offer comes after the stop and is not recorded.
        HeldPassage decoder(platform::TestPoint::RecordingOffer,
                            [&] { return playing.deliveredSeconds() > deliveredAtStart + 5.5; });
        ASSERT_TRUE(playing.harness.waitFor([&] { return decoder.isHeld(); }));
        recordedSeconds = playing.deliveredSeconds() - deliveredAtStart;
        engine.stopRecording();
    }
    std::ofstream(go).flush();
    ASSERT_TRUE(playing.harness.waitFor([&] { return !playing.saved().empty(); }))
        << ::testing::PrintToString(playing.failures());
    EXPECT_TRUE(playing.failures().empty()) << ::testing::PrintToString(playing.failures());

    TagLib::MPEG::File mp3(file.c_str());
    ASSERT_TRUE(mp3.isValid());
    EXPECT_NEAR(mp3.audioProperties()->lengthInMilliseconds() / 1000.0, recordedSeconds, 1.0);
}

TEST(Recorder, SameNameInTheSameSecondGetsANumber) {
    PlayingEngine playing;
    AudioEngine& engine = playing.harness.engine();
    auto folder = makeTemporaryFolder("recordings");
    // Each recording gets some audio.
    engine.startRecording(folder / "Radio - 2024-01-01 10.00.00.mp3", std::nullopt, std::nullopt);
    ASSERT_TRUE(playing.deliverMore());
    engine.startRecording(folder / "Radio - 2024-01-01 10.00.00.mp3", std::nullopt, std::nullopt);
    EXPECT_EQ(engine.currentRecordingURL(), folder / "Radio - 2024-01-01 10.00.00 (2).mp3");
    ASSERT_TRUE(playing.deliverMore());
    engine.stop(); // ends the recording too
    ASSERT_TRUE(playing.harness.waitFor([&] { return playing.saved().size() == 2; }))
        << ::testing::PrintToString(playing.failures());
    for (const auto& file : playing.saved())
        EXPECT_GT(std::filesystem::file_size(file), 0u) << file;
}

TEST(Recorder, NothingPlaying) {
    EngineHarness harness;
    auto file = makeTemporaryFolder("recordings") / "x.mp3";
    try {
        harness.engine().startRecording(file, "Song", "Artist");
        FAIL() << "no exception";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.kind(), EngineError::Kind::notPlaying);
        EXPECT_STREQ(error.what(), "Nothing is playing.");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    harness.drain();
    EXPECT_TRUE(harness.events().empty());
}

TEST(Recorder, EncoderFailuresEndTheRecordingAndPlaybackGoesOn) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> failures; // in order
        bool stopAfterwards = false;
        bool keepsFile = false;
    } cases[] = {
        // Dies after a little audio: the next write fails, then the exit is reported.
        {"dies", "head -c 40000 >/dev/null\nexit 3\n", {"Broken pipe", "ffmpeg exit 3"}},
        // Reads everything and exits 0 without a file: not a saved recording.
        {"writes nothing", "cat >/dev/null\nexit 0\n", {"ffmpeg wrote no audio"}, true},
        // Takes nothing (a stalled disk): the queue overflows and playback goes on; the
        // encoder is killed once it has had its time.
        {"stalls",
         "exec sleep 600\n",
         {"recording stopped: the encoder is not keeping up", "ffmpeg did not finish the recording"}},
        // Takes nothing more after the recording was stopped.
        {"stalls when stopped", "exec sleep 600\n", {"ffmpeg did not finish the recording"}, true},
        // Writes the file but never exits: killed, and what it wrote stays.
        {"never exits",
         ffmpegPath() + " \"$@\"\nexec sleep 600\n",
         {"ffmpeg did not finish the recording"},
         true,
         true},
    };
    for (const auto& c : cases) {
        PlayingEngine playing;
        AudioEngine& engine = playing.harness.engine();
        auto file = makeTemporaryFolder("recordings") / "take.mp3";
        {
            ScopedEnvironment tool("ZINTRARADIO_FFMPEG", fakeEncoder(c.script).c_str());
            engine.startRecording(file, "Song", "Artist");
        }
        if (c.stopAfterwards) {
            // Stopped once some audio reached the encoder: without any it is a recording of nothing.
            ASSERT_TRUE(playing.deliverMore()) << c.name;
            engine.stopRecording();
        }
        EXPECT_TRUE(playing.harness.waitFor([&] { return playing.failures().size() == c.failures.size(); }))
            << c.name;
        EXPECT_EQ(playing.failures(), c.failures) << c.name;
        EXPECT_TRUE(playing.saved().empty()) << c.name;
        EXPECT_FALSE(engine.isRecording()) << c.name;
        if (c.keepsFile)
            EXPECT_GT(std::filesystem::file_size(file), 0u) << c.name;
        else
            EXPECT_FALSE(std::filesystem::exists(file)) << c.name << ": the empty file is removed";
        double elapsed = engine.elapsed();
        EXPECT_TRUE(playing.harness.waitFor([&] { return engine.elapsed() > elapsed + 0.3; })) << c.name;
        EXPECT_EQ(engine.state().kind, Kind::playing) << c.name;
        EXPECT_TRUE(playing.harness.waitFor([] { return childProcesses().size() == 1; }))
            << c.name << ": only the decoder is left";
    }
}

// An encoder still at work when the recording ends is waited for, however long a busy machine
// makes it take (a slow start, a starved processor): killing it would cut the end of the file.
TEST(Recorder, AnEncoderStillAtWorkFinishesTheFile) {
    PlayingEngine playing;
    AudioEngine& engine = playing.harness.engine();
    auto folder = makeTemporaryFolder("encoder");
    const auto audio = folder / "audio.pcm";
    // Takes all the audio, works on past the patience, then encodes: what a starved encoder
    // does, made to last longer than the patience on any machine.
    const auto working = std::chrono::ceil<std::chrono::seconds>(StreamRecorder::encoderPatience).count() + 2;
    const auto encoder =
        fakeEncoder("cat > '" + audio.string() + "'\n" + "exec /bin/bash -c 'end=$((SECONDS + " +
                    std::to_string(working) + ")); " + "while [ $SECONDS -lt $end ]; do :; done; " +
                    "exec \"$0\" \"$@\" < \"" + audio.string() + "\"' '" + ffmpegPath() + "' \"$@\"\n");
    auto file = makeTemporaryFolder("recordings") / "slow.mp3";
    {
        ScopedEnvironment tool("ZINTRARADIO_FFMPEG", encoder.c_str());
        engine.startRecording(file, "Song", "Artist");
    }
    ASSERT_TRUE(playing.deliverMore());
    engine.stopRecording();
    ASSERT_TRUE(
        playing.harness.waitFor([&] { return !playing.saved().empty() || !playing.failures().empty(); }));
    EXPECT_EQ(playing.failures(), std::vector<std::string>{});
    ASSERT_EQ(playing.saved(), std::vector<std::filesystem::path>{file});
    TagLib::MPEG::File mp3(file.c_str());
    EXPECT_TRUE(mp3.isValid());
}

// Stopped before any audio reached the encoder (the same moment it started, or while a
// paused station delivers nothing): ffmpeg would still write a tagged file of no length. Split
// by song meanwhile, it is still one recording of nothing, said once.
TEST(Recorder, ARecordingWithoutAudioIsNotSaved) {
    for (int files : {1, 3}) {
        SCOPED_TRACE(std::to_string(files) + " files");
        PlayingEngine playing;
        AudioEngine& engine = playing.harness.engine();
        engine.pause();
        ASSERT_TRUE(playing.harness.waitFor([] { return childProcesses().empty(); }));
        const auto folder = makeTemporaryFolder("recordings");
        for (int file = 1; file <= files; ++file)
            engine.startRecording(folder / (std::to_string(file) + ".mp3"), "Song", "Artist");
        EXPECT_EQ(engine.stopRecording(), folder / (std::to_string(files) + ".mp3"));
        // Each has reported how it ended once it is off the list.
        ASSERT_TRUE(playing.harness.waitFor([&] { return engine.recordingsWithoutAudio().empty(); }));
        playing.harness.drain();
        EXPECT_EQ(folderEntries(folder), std::vector<std::string>{});
        EXPECT_EQ(playing.failures(), std::vector<std::string>{"no audio was recorded"});
        EXPECT_TRUE(playing.saved().empty());
    }
}

// Split by song, a stop just after the next song's file began leaves that file without audio:
// it is dropped without a word, and the song saved whole is the recording.
TEST(Recorder, ASplitsFileThatGotNoAudioIsDroppedWithoutAWord) {
    PlayingEngine playing;
    AudioEngine& engine = playing.harness.engine();
    const auto folder = makeTemporaryFolder("recordings");
    const auto first = folder / "first.mp3", second = folder / "second.mp3";
    engine.startRecording(first, "First", "Artist");
    ASSERT_TRUE(playing.deliverMore());
    {
        // The decoder is held as it is about to hand the second file its first audio: the stop
        // comes first, however the threads run.
        HeldPassage decoder(platform::TestPoint::RecordingOffer,
                            [&] { return engine.currentRecordingURL() == second; });
        engine.startRecording(second, "Second", "Artist");
        ASSERT_TRUE(playing.harness.waitFor([&] { return decoder.isHeld(); }));
        EXPECT_EQ(engine.stopRecording(), second);
    }
    // Off the engine's list once it has ended, and reported whatever it reports.
    ASSERT_TRUE(playing.harness.waitFor([&] { return engine.recordingsWithoutAudio().empty(); }));
    ASSERT_TRUE(playing.harness.waitFor([&] { return !playing.saved().empty(); }))
        << ::testing::PrintToString(playing.failures());
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(playing.failures(), std::vector<std::string>{});
    EXPECT_EQ(playing.saved(), std::vector<std::filesystem::path>{first});
    EXPECT_GT(std::filesystem::file_size(first), 0u);
}

// Closing the app must not wait on encoders that hang: all of them get the same second.
TEST(Recorder, DestructionEndsStalledEncodersTogether) {
    PlayingEngine playing;
    AudioEngine& engine = playing.harness.engine();
    auto folder = makeTemporaryFolder("recordings");
    {
        ScopedEnvironment tool("ZINTRARADIO_FFMPEG", fakeEncoder("exec sleep 600\n").c_str());
        // Each encoder has audio to take when the engine goes.
        engine.startRecording(folder / "first.mp3", std::nullopt, std::nullopt);
        ASSERT_TRUE(playing.deliverMore());
        engine.startRecording(folder / "second.mp3", std::nullopt, std::nullopt); // the first one writes out
        ASSERT_TRUE(playing.deliverMore());
    }
    auto started = Clock::now();
    playing.harness.destroyEngine();
    // Not the ten minutes the encoders would take.
    EXPECT_LT(Clock::now() - started, hangGuard);
    EXPECT_TRUE(childProcesses().empty());
}

TEST(Recorder, EncoderCommandLine) {
    auto arguments = recorderArguments("/music/Recordings/a.mp3", std::string("Title"), std::string(""));
    std::vector<std::string> expected = {"-hide_banner",
                                         "-nostdin",
                                         "-loglevel",
                                         "error",
                                         "-f",
                                         "f32le",
                                         "-ar",
                                         "48000",
                                         "-ac",
                                         "2",
                                         "-i",
                                         "pipe:0",
                                         "-codec:a",
                                         "libmp3lame",
                                         "-b:a",
                                         "192k",
                                         "-id3v2_version",
                                         "3",
                                         "-metadata",
                                         "title=Title",
                                         "-y",
                                         "/music/Recordings/a.mp3"};
    EXPECT_EQ(arguments, expected);
    EXPECT_EQ(recorderArguments("/a.mp3", std::nullopt, std::nullopt).size(), 20u);
    EXPECT_EQ(recorderArguments("-rf.mp3", std::nullopt, std::nullopt).back().front(), '/');
}
