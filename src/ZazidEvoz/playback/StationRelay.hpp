// Reads a live station over HTTP for its decoder. The station's audio goes on into the pipe the
// decoder reads; the ICY metadata blocks between it are taken out here and their titles read
// whole. ffmpeg, reading the blocks itself, takes each as a C string: it never names a title
// that holds a NUL, so a station that sends one would keep showing the title before it.
//
// Like ffmpeg's own reader, the relay connects again at once when a station that has sent
// audio drops the connection, then after one and after three seconds; the decoder reads one
// stream on. Only a connection whose bytes the decoder turned into sound counts as audio and
// starts the pauses again: a station that answers with a web page, an error text or noise is
// asked again no faster than the pauses allow. A station that sent no audio yet is not tried
// again: that is the engine's attempt. A body said to be a page whose first bytes are markup
// is a page there and then: its connection ends without a byte of it reaching the decoder,
// which would otherwise wait for more of a page that may never end.
//
// Threads: the relay runs on a thread of its own ("ZR relay") from construction until end()
// or its destruction stops and joins it. Its handlers run on that thread.
#pragma once

#include "ZazidEvoz/platform/HttpClient.hpp"
#include "ZazidEvoz/platform/Threads.hpp"
#include "ZazidEvoz/platform/UniqueFd.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace ZazidEvoz {

// A request for a station's stream, as the relay, the engine's format look-up and the ICY
// poller make it. A station's stream is public audio that no one signs in to: it is read
// whatever certificate its server shows, as the decoder's own reader always did, and across
// as many redirects as that reader followed. The web services keep verifying.
platform::HttpRequest stationStreamRequest(std::string url);

// The value of an "icy-metaint" header as a stream reader takes it: the digits it begins with
// (after blanks), so "16000abc" is 16000; none, or 0, is a stream without metadata.
std::size_t leadingMetaint(std::string_view value);

// Why a station's answer was refused: "Server returned 404 Not Found", the reason phrase as the
// server sent it (a standard one when it sent none).
std::string serverReturned(long status, std::string_view reason);

// A Content-Type that names a web page rather than a stream.
bool isWebPageContentType(std::string_view contentType);

// What the first bytes of a body say it is, read as a browser sniffs a page: after blanks and
// a byte order mark, one of a page's openings ("<!DOCTYPE HTML", "<html", "<body", "<p",
// "<!--", "<?xml" ...) is markup, and no stream begins so; `undecided` while the bytes so far
// may still begin one.
enum class BodyStart { undecided, markup, other };
BodyStart bodyStartOf(std::string_view firstBytes);

class StationRelay {
public:
    // As much sound as the engine starts playing with: a connection that gave the decoder less
    // did not bring the station back.
    static constexpr std::uint64_t playableFrames = 16800;
    // What a station that answered with a page instead of its stream is said to have done.
    static constexpr const char* webPageMessage = "The station sent a web page instead of audio";

    struct Handlers {
        // The station's name, from the "icy-name" header of its first answer.
        std::function<void(const std::string& name)> stationName;
        // A title of the stream that differs from the one before, once the decoder has decoded
        // all audio that came before it and asks for the title's first.
        std::function<void(const std::string& title)> title;
        // The frames of sound the decoder has given so far: whether a connection's bytes were
        // audio is read off how much they added.
        std::function<std::uint64_t()> decodedFrames;
        // The frames of sound decoded and not heard yet: while there are many, the relay rests.
        std::function<std::uint64_t()> framesAhead;
    };

    // `audio` is the write end of the decoder's input pipe; the relay closes it when it ends,
    // which the decoder reads as the end of the stream. `sleeper` waits out the pauses between
    // its connections, `pacing` its short rests while the decoder has enough to read.
    StationRelay(std::string url, platform::UniqueFd audio, Handlers handlers,
                 std::shared_ptr<platform::Sleeper> sleeper, std::shared_ptr<platform::Sleeper> pacing);
    // Ends the relay.
    ~StationRelay();
    StationRelay(const StationRelay&) = delete;
    StationRelay& operator=(const StationRelay&) = delete;

    // Stops the transfer and waits for the relay's thread to end; failure() then holds its
    // verdict. Called again, does nothing.
    void end();
    // Why the station's stream ended, once it has ("Server returned 404 Not Found", a transfer
    // error, a web page where the stream should be); empty while it runs, when the decoder or a
    // stop ended it, and when it ended cleanly. A web page is said whatever ended it.
    std::string failure() const;
    // How many bytes of the stream the decoder has taken so far. Any thread.
    std::uint64_t bytesTaken() const;

private:
    struct Transfer {
        bool audio = false;       // the decoder made sound of this connection's bytes
        bool decoderGone = false; // the decoder stopped reading
        bool page = false;        // the station answered with a web page
        bool whole = false;       // it told the body's length and sent all of it
        std::string failure;
    };
    // How far the decoder has come with one connection's bytes.
    struct Progress {
        std::uint64_t firstByte = 0;               // where the connection's bytes begin in the pipe
        std::optional<std::uint64_t> framesBefore; // the decoder's frames once it reached them
    };
    void run(std::stop_token stop);
    // One connection to the station, until it ends.
    Transfer transfer(bool first, std::stop_token stop);
    // Writes the stream's next audio; a title waiting for it is announced once the decoder
    // has taken the first byte.
    bool relayAudio(std::string_view audio, std::stop_token stop);
    bool writeAudio(std::string_view bytes, std::stop_token stop);
    // Waits until the decoder has taken the pipe's bytes up to `offset`; false when it will not.
    bool waitUntilTaken(std::uint64_t offset, std::stop_token stop);
    // Bytes the decoder has not read yet.
    std::size_t unreadBytes() const;
    // Whether the connection's bytes have given the decoder sound yet, as far as can be seen now.
    bool madeSound();
    // The same once the decoder has taken all of them; nothing when it stopped reading.
    std::optional<bool> madeSoundInTheEnd(std::stop_token stop);

    const std::string url_;
    // Used by the relay thread; closed by it under lock_, which bytesTaken() holds to look at it.
    platform::UniqueFd audio_;
    const Handlers handlers_;
    const std::shared_ptr<platform::Sleeper> sleeper_;
    const std::shared_ptr<platform::Sleeper> pacing_;
    // Relay thread only: the last title found, one whose audio has not begun yet, and the
    // connection being read.
    std::string lastTitle_;
    std::optional<std::string> titleAhead_;
    Progress progress_;
    bool connectionMadeSound_ = false;
    // The bytes written into the pipe; written by the relay thread only.
    std::atomic<std::uint64_t> written_{0};

    mutable std::mutex lock_;
    std::string failure_;          // guarded by lock_
    std::uint64_t takenAtEnd_ = 0; // guarded by lock_: what the decoder had taken as the pipe closed

    std::jthread thread_; // last: it starts once everything above is there
};

} // namespace ZazidEvoz
