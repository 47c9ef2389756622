#include "EngineTestKit.hpp"
#include "ZazidEvoz/platform/Process.hpp"
#include "ZazidEvoz/playback/StationRelay.hpp"
#include "support/Sandbox.hpp"

#include <algorithm>
#include <fstream>
#include <thread>
#include <gtest/gtest.h>

using namespace ZazidEvoz;
using namespace ZazidEvoz::testkit;
using namespace std::chrono_literals;
using Kind = PlaybackState::Kind;

namespace {

std::vector<std::string> slice(const std::vector<std::string>& arguments, const std::string& from,
                               const std::string& to) {
    auto begin = std::find(arguments.begin(), arguments.end(), from);
    auto end = std::find(begin, arguments.end(), to);
    return {begin, end};
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::filesystem::path hlsFolder() {
    auto folder = makeTemporaryFolder("hls");
    platform::ProcessOptions options({ffmpegPath(), "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=48000:duration=4", "-c:a", "aac", "-f",
                                      "hls", "-hls_time", "1", "-hls_playlist_type", "vod",
                                      (folder / "live.m3u8").string()});
    auto result = platform::runProcess(options);
    if (!result.status.succeeded())
        throw std::runtime_error("cannot make the HLS fixture: " + result.error);
    return folder;
}

} // namespace

TEST(StationStart, ContentTypesNameInputFormats) {
    struct Case {
        const char* type;
        std::optional<std::string> format;
    } cases[] = {
        {"audio/mpeg", "mp3"},
        {"Audio/MPEG; charset=binary", "mp3"},
        {" audio/aacp", "aac"},
        {"application/ogg", "ogg"},
        {"audio/flac", "flac"},
        {"application/vnd.apple.mpegurl", std::nullopt},
        {"application/octet-stream", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inputFormatForContentType(c.type), c.format) << c.type;
    for (const char* type :
         {"application/vnd.apple.mpegurl", "Audio/X-MpegURL; charset=utf-8", "audio/mpegurl"})
        EXPECT_TRUE(isPlaylistContentType(type)) << type;
    for (const char* type : {"audio/mpeg", "application/octet-stream", ""})
        EXPECT_FALSE(isPlaylistContentType(type)) << type;
}

TEST(StationStart, DecoderCommandLines) {
    const std::vector<std::string> output = {"-vn",       "-sn", "-dn",   "-f",  "f32le", "-acodec",
                                             "pcm_f32le", "-ar", "48000", "-ac", "2",     "-"};
    auto httpKnown = decoderArguments({"http://host/stream", std::nullopt, true}, "mp3");
    EXPECT_EQ(slice(httpKnown, "-icy", "-i"),
              (std::vector<std::string>{"-icy", "1", "-f", "mp3", "-probesize", "8192", "-analyzeduration",
                                        "100000"}));
    EXPECT_EQ(std::vector<std::string>(httpKnown.end() - 14, httpKnown.end()),
              joined({"-i", "http://host/stream"}, output));
    auto httpUnknown = decoderArguments({"HTTPS://host/stream", std::nullopt, true});
    EXPECT_EQ(slice(httpUnknown, "-icy", "-i"),
              (std::vector<std::string>{"-icy", "1", "-probesize", "32768"}));
    auto hls = decoderArguments({"https://host/live/Index.M3U8", std::nullopt, true});
    EXPECT_EQ(slice(hls, "-icy", "-i"), (std::vector<std::string>{"-icy", "1"}));

    auto file = decoderArguments({"file:///music/My%20Song.mp3", std::nullopt, false});
    EXPECT_EQ(file, joined({"-hide_banner", "-nostdin", "-nostats", "-loglevel", "+level+verbose", "-i",
                            "/music/My Song.mp3"},
                           output));
    auto feeder = decoderArguments({"https://youtube/x", std::vector<std::string>{"/bin/yt"}, false}, "mp3");
    EXPECT_EQ(slice(feeder, "-loglevel", "-vn"),
              (std::vector<std::string>{"-loglevel", "+level+verbose", "-i", "pipe:0"}));
    auto emptyFeeder = decoderArguments({"/music/a.mp3", std::vector<std::string>{}, false});
    EXPECT_EQ(slice(emptyFeeder, "-i", "-vn"), (std::vector<std::string>{"-i", "/music/a.mp3"}));

    // A live station's stream is read by the engine, which hands its audio on through a pipe.
    EXPECT_EQ(slice(relayedDecoderArguments("mp3"), "-f", "-vn"),
              (std::vector<std::string>{"-f", "mp3", "-probesize", "8192", "-analyzeduration", "100000", "-i",
                                        "pipe:0"}));
    EXPECT_EQ(
        slice(relayedDecoderArguments(std::nullopt), "-loglevel", "-vn"),
        (std::vector<std::string>{"-loglevel", "+level+verbose", "-probesize", "32768", "-i", "pipe:0"}));
    const struct {
        PlaybackSource source;
        bool relayed;
    } stations[] = {
        {{"http://host/stream", std::nullopt, true}, true},
        {{"HTTPS://host/stream", std::nullopt, true}, true},
        {{"https://host/live/index.m3u8", std::nullopt, true}, false},
        {{"https://host/podcast.mp3", std::nullopt, false}, false},
        {{"https://youtube/x", std::vector<std::string>{"/bin/yt"}, true}, false},
        {{"file:///music/a.mp3", std::nullopt, true}, false},
    };
    for (const auto& c : stations)
        EXPECT_EQ(isRelayedStation(c.source), c.relayed) << c.source.url;
}

// Radio servers start a listener's stream wherever their buffer stands, not on a frame. A
// decoder that has to guess the format of such a stream reads seconds of it before it
// starts; with the format taken from the Content-Type its first two seconds are enough. (How fast
// that is at the stream's real pace is measured by the benchmark.)
TEST(StationStart, MidFrameStreamsStartFromTheirFirstSeconds) {
    StreamServer server;
    struct Case {
        std::string path;
        std::filesystem::path media;
        std::string type;
    } cases[] = {
        {"/mp3", toneMp3(), "audio/mpeg"},
        {"/aac", toneAdts(), "audio/aac"},
    };
    for (const auto& c : cases) {
        StreamSpec spec;
        spec.media = c.media;
        spec.contentType = c.type;
        spec.bytesPerSecond = 0;
        spec.startOffset = 1013; // inside a frame
        spec.stallAfterBytes = 2 * streamBytesPerSecond;
        spec.metaint = 16000;
        server.addStream(c.path, spec);
    }
    server.start();
    for (const auto& c : cases) {
        EngineHarness harness;
        harness.engine().play({server.url(c.path), std::nullopt, true});
        EXPECT_TRUE(harness.waitForState(Kind::playing)) << c.path;
        EXPECT_TRUE(harness.reconnects().empty()) << c.path;
    }
}

TEST(StationStart, EveryKindOfSourceStillPlays) {
    StreamServer server;
    StreamSpec ogg;
    ogg.media = toneOggOpus();
    ogg.contentType = "audio/ogg";
    ogg.bytesPerSecond = 12000;
    ogg.burstSeconds = 2;
    server.addStream("/ogg", ogg);
    StreamSpec mp3;
    mp3.media = toneMp3();
    mp3.burstSeconds = 2;
    mp3.startOffset = 1013;
    server.addStream("/mp3", mp3);
    StreamSpec mislabelled = mp3;
    mislabelled.media = toneAdts(); // AAC sent as "audio/mpeg", as some stations do
    server.addStream("/mislabelled", mislabelled);
    StreamSpec labelledAsAPage = mp3;
    labelledAsAPage.contentType = "text/html";
    server.addStream("/labelled-as-a-page", labelledAsAPage);
    server.addFolder("/hls", hlsFolder());
    server.http().server.Get("/moved", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server.url("/mp3"));
    });
    server.start();

    struct Case {
        std::string name;
        PlaybackSource source;
    } cases[] = {
        {"ogg", {server.url("/ogg"), std::nullopt, true}},
        {"hls", {server.url("/hls/live.m3u8"), std::nullopt, true}},
        {"redirect", {server.url("/moved"), std::nullopt, true}},
        {"mislabelled", {server.url("/mislabelled"), std::nullopt, true}},
        {"labelled as a page", {server.url("/labelled-as-a-page"), std::nullopt, true}},
        {"file", {toneMp3().string(), std::nullopt, false}},
        {"feeder",
         {"https://www.youtube.com/watch?v=x", std::vector<std::string>{"/bin/cat", toneOggOpus().string()},
          false}},
    };
    auto sleeper = std::make_shared<platform::RecordingSleeper>();
    for (const auto& c : cases) {
        EngineHarness harness(sleeper);
        harness.engine().play(c.source);
        EXPECT_TRUE(harness.waitForState(Kind::playing)) << c.name;
        EXPECT_TRUE(harness.waitFor([&] { return harness.engine().elapsed() > 0.2; })) << c.name;
    }
}

// A station may send AAC under "audio/mpeg", or bytes that are no sound at all. The decoder,
// told MP3, would search such a stream for frames for ever: the named format is given up once
// the decoder has read enough of the stream to tell, with titles or without, and not only once
// the station's time to answer is up (here far beyond the test's patience).
TEST(StationStart, ANamedFormatThatGivesNoSoundIsGivenUpOnceTheDecoderHasReadEnough) {
    const auto noise = makeTemporaryFolder("noise") / "noise.txt";
    {
        std::ofstream out(noise);
        for (int i = 0; i < 4000; ++i)
            out << "this is no sound ";
    }
    StreamServer server;
    StreamSpec aac;
    aac.media = toneAdts(); // sent as "audio/mpeg"
    aac.burstSeconds = 2;
    server.addStream("/aac", aac);
    StreamSpec titled = aac;
    titled.metaint = 16000;
    titled.titleInEveryBlock = true;
    server.addStream("/aac-titled", titled);
    server.setTitle("/aac-titled", "Artist - Song");
    StreamSpec text = aac;
    text.media = noise;
    server.addStream("/noise", text);
    server.start();

    const struct {
        std::string name, path;
        bool sound;
    } cases[] = {
        {"AAC without metadata", "/aac", true},
        {"AAC with one title throughout", "/aac-titled", true},
        {"bytes that are no sound", "/noise", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sleeper = std::make_shared<platform::RecordingSleeper>();
        EngineHarness harness(sleeper);
        harness.engine().answerTime = 10min;
        harness.engine().play({server.url(c.path), std::nullopt, true});
        if (c.sound)
            EXPECT_TRUE(harness.waitForState(Kind::playing)) << harness.reconnects().size() << " attempts";
        else // the next attempt reads the stream without a named format
            EXPECT_TRUE(harness.waitFor([&] { return !harness.reconnects().empty(); }));
    }
}

namespace {

// A self-signed certificate for 127.0.0.1, made for the test: what a small station's server
// shows when its owner made one himself (an expired one or one for another host fails the
// same check).
std::pair<std::filesystem::path, std::filesystem::path> selfSignedCertificate() {
    const auto folder = makeTemporaryFolder("tls");
    const auto certificate = folder / "certificate.pem", key = folder / "key.pem";
    platform::ProcessOptions options({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days",
                                      "2", "-subj", "/CN=127.0.0.1", "-keyout", key.string(), "-out",
                                      certificate.string()});
    auto result = platform::runProcess(options);
    if (!result.status.succeeded())
        throw std::runtime_error("cannot make a certificate: " + result.error);
    return {certificate, key};
}

// An https station that sends the tone as fast as it is read.
class TlsStation {
public:
    TlsStation() : files_(selfSignedCertificate()), server_(files_.first.c_str(), files_.second.c_str()) {
        server_.Get("/radio", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("audio/mpeg", [](std::size_t, httplib::DataSink& sink) {
                return sink.write(toneMp3Bytes().data(), toneMp3Bytes().size());
            });
        });
        // Bound, it queues connections until it listens.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~TlsStation() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/radio"; }

private:
    std::pair<std::filesystem::path, std::filesystem::path> files_;
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace

// What the decoder's own reader took from a station, the engine's reading takes too: a
// certificate that does not verify, a long chain of redirects, an interval with a tail, an
// address with a blank.
TEST(StationStart, StationsThatTheDecodersOwnReaderPlayedStillPlay) {
    TlsStation tls;
    StreamServer server;
    StreamSpec spec;
    spec.media = toneMp3();
    spec.burstSeconds = 2;
    spec.metaint = 16000;
    server.addStream("/radio", spec);
    server.setTitle("/radio", "Artist - Song");
    StreamSpec tailed = spec;
    tailed.metaintHeader = "16000abc";
    server.addStream("/tailed", tailed);
    server.setTitle("/tailed", "Tailed Artist - Song");
    server.addStream("/my station", spec);
    server.setTitle("/my station", "Artist - Song");
    // Eight hops, /hop/8 to /hop/1, then the stream.
    server.http().server.Get(R"(/hop/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
        const int hop = std::stoi(request.matches[1]);
        response.set_redirect(hop > 1 ? server.url("/hop/" + std::to_string(hop - 1)) : server.url("/radio"));
    });
    server.start();

    const struct {
        std::string name, url, title;
    } cases[] = {
        {"self-signed certificate", tls.url(), ""},
        {"eight redirects", server.url("/hop/8"), "Artist - Song"},
        {"icy-metaint: 16000abc", server.url("/tailed"), "Tailed Artist - Song"},
        {"a blank in its address", server.url("/my station"), "Artist - Song"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sleeper = std::make_shared<platform::RecordingSleeper>();
        EngineHarness harness(sleeper);
        harness.engine().play({c.url, std::nullopt, true});
        EXPECT_TRUE(harness.waitFor([&] { return harness.engine().elapsed() > 0.5; }))
            << "state " << describe(harness.engine().state().kind) << ": " << harness.engine().state().message;
        if (!c.title.empty()) {
            EXPECT_TRUE(harness.waitFor([&] { return !titlesOf(harness).empty(); }));
        }
        EXPECT_EQ(titlesOf(harness), c.title.empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.title});
        EXPECT_TRUE(harness.reconnects().empty());
    }
}

// A refusal is told with the reason the server gave in its status line.
TEST(StationStart, ARefusedStationIsToldWithTheServersReason) {
    LocalHttpServer server;
    server.server.Get("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("nothing here", "text/plain");
    });
    server.server.Get("/busy", [](const httplib::Request&, httplib::Response& response) {
        response.status = 503;
    });
    server.start();
    const struct {
        std::string path, message;
    } cases[] = {
        {"/gone", "The station could not be reached (Server returned 404 Not Found)."},
        {"/busy", "The station could not be reached (Server returned 503 Service Unavailable)."},
    };
    for (const auto& c : cases) {
        auto sleeper = std::make_shared<platform::RecordingSleeper>();
        EngineHarness harness(sleeper);
        harness.engine().play({server.url(c.path), std::nullopt, true});
        ASSERT_TRUE(harness.waitForState(Kind::failed)) << c.path;
        EXPECT_EQ(harness.engine().state().message, c.message);
        EXPECT_EQ(harness.reconnects().size(), 6u) << c.path;
    }
}

TEST(StationStart, AStationsAnswerIsReadAsAStreamReaderReadsIt) {
    const struct {
        std::string_view value;
        std::size_t metaint;
    } intervals[] = {{"16000", 16000}, {" 8192\t", 8192}, {"16000abc", 16000}, {"abc", 0}, {"", 0},
                     {"-16000", 0},    {"0", 0},          {"99999999999999999999999", 0}};
    for (const auto& c : intervals)
        EXPECT_EQ(leadingMetaint(c.value), c.metaint) << c.value;
    const struct {
        long status;
        std::string_view reason, said;
    } refusals[] = {
        {404, "Not Found", "Server returned 404 Not Found"},
        {503, "Service Unavailable", "Server returned 503 Service Unavailable"},
        {503, "", "Server returned 503 Service Unavailable"},
        {418, "", "Server returned 418"},
        {403, "Verboten f\xFCr Sie", "Server returned 403 Verboten f\xC3\xBCr Sie"},
    };
    for (const auto& c : refusals)
        EXPECT_EQ(serverReturned(c.status, c.reason), c.said) << c.status;
    for (std::string_view type : {"text/html", "Text/HTML; charset=utf-8", "application/xhtml+xml"})
        EXPECT_TRUE(isWebPageContentType(type)) << type;
    for (std::string_view type : {"audio/mpeg", "text/plain", "application/octet-stream", ""})
        EXPECT_FALSE(isWebPageContentType(type)) << type;
    // A body said to be a page is one when it begins as a page does; audio, even started
    // mid-frame on a '<', does not.
    const struct {
        std::string_view bytes;
        BodyStart start;
    } bodies[] = {
        {"<!DOCTYPE html>\n<html>", BodyStart::markup},
        {"\xEF\xBB\xBF\r\n  <HTML lang=\"en\">", BodyStart::markup},
        {"<?xml version=\"1.0\"?>", BodyStart::markup},
        {"<!-- maintenance -->", BodyStart::markup},
        {"<p>Back soon</p>", BodyStart::markup},
        {"<body\n>", BodyStart::markup},
        {"", BodyStart::undecided},
        {"\xEF\xBB", BodyStart::undecided},
        {" \r\n", BodyStart::undecided},
        {"<ht", BodyStart::undecided},
        {"<b", BodyStart::undecided},
        {"<bx", BodyStart::other},
        {"<\xFF\xFB\x90\x64", BodyStart::other},
        {"\xFF\xFB\x90\x64<html>", BodyStart::other},
        {"ID3\x04", BodyStart::other},
        {"OggS", BodyStart::other},
        {"Back soon", BodyStart::other},
    };
    for (const auto& c : bodies)
        EXPECT_EQ(bodyStartOf(c.bytes), c.start) << ::testing::PrintToString(std::string(c.bytes));
}

// A station's answer of a told length that came whole has ended, as the decoder's own reader
// took it: the engine's attempts follow, with their pauses, rather than the same few seconds
// asked for again and again at once.
TEST(StationStart, AnAnswerOfAToldLengthThatCameWholeIsTheStreamsEnd) {
    LocalHttpServer server;
    std::atomic<int> requests{0};
    server.server.Get("/finite", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content(toneMp3Bytes().substr(0, 2 * streamBytesPerSecond), "audio/mpeg");
    });
    server.start();
    auto sleeper = std::make_shared<platform::RecordingSleeper>();
    EngineHarness harness(sleeper);
    harness.engine().play({server.url("/finite"), std::nullopt, true});
    ASSERT_TRUE(harness.waitFor([&] { return harness.reconnects().size() >= 2; }));
    harness.engine().stop();
    harness.drain();
    // The look at its type, then one connection for each attempt (the last maybe not made yet).
    EXPECT_LE(requests.load(), static_cast<int>(harness.reconnects().size()) + 2);
    for (const auto& reconnect : harness.reconnects())
        EXPECT_EQ(reconnect.attempt, 1);
    for (auto pause : sleeper->pauses())
        EXPECT_EQ(pause, 1s);
}
