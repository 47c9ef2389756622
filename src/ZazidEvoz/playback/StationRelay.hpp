// Reads a live station over HTTP for its decoder. The station's audio goes on into the pipe the
// decoder reads; the ICY metadata blocks between it are taken out here and their titles read
// whole. ffmpeg, reading the blocks itself, takes each as a C string: it never names a title
// that holds a NUL, so a station that sends one would keep showing the title before it.
//
// Like ffmpeg's own reader, the relay connects again at once when a station that has sent
// audio drops the connection, then after one and after three seconds; the decoder reads one
// stream on. A station that sent no audio yet is not tried again: that is the engine's attempt.
//
// Threads: the relay runs on a thread of its own ("ZR relay") from construction until it is
// destroyed, which stops and joins it. Its handlers run on that thread.
#pragma once

#include "ZazidEvoz/platform/Threads.hpp"
#include "ZazidEvoz/platform/UniqueFd.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace ZazidEvoz {

class StationRelay {
public:
    struct Handlers {
        // The station's name, from the "icy-name" header of its first answer.
        std::function<void(const std::string& name)> stationName;
        // A title of the stream that differs from the one before, once the decoder has decoded
        // all audio that came before it and asks for the title's first.
        std::function<void(const std::string& title)> title;
    };

    // `audio` is the write end of the decoder's input pipe; the relay closes it when it ends,
    // which the decoder reads as the end of the stream. `sleeper` waits out the pauses between
    // its connections.
    StationRelay(std::string url, platform::UniqueFd audio, Handlers handlers,
                 std::shared_ptr<platform::Sleeper> sleeper);
    // Stops the transfer and joins the thread.
    ~StationRelay();
    StationRelay(const StationRelay&) = delete;
    StationRelay& operator=(const StationRelay&) = delete;

    // Why the station's stream ended, once it has ("Server returned 404", a transfer error);
    // empty while it runs, when the decoder or a stop ended it, and when it ended cleanly.
    std::string failure() const;

private:
    struct Transfer {
        bool audio = false;       // some audio went on to the decoder
        bool decoderGone = false; // the decoder stopped reading
        std::string failure;
    };
    void run(std::stop_token stop);
    // One connection to the station, until it ends.
    Transfer transfer(bool first, std::stop_token stop);
    // Writes the stream's next audio; a title waiting for it is announced once the decoder
    // has taken the first byte.
    bool relayAudio(std::string_view audio, std::stop_token stop);
    bool writeAudio(std::string_view bytes, std::stop_token stop);
    // Waits until the decoder has read everything written so far; false when it will not.
    bool waitUntilRead(std::stop_token stop);

    const std::string url_;
    platform::UniqueFd audio_; // relay thread only, until it closes it
    const Handlers handlers_;
    const std::shared_ptr<platform::Sleeper> sleeper_;
    // Relay thread only: the last title found, and one whose audio has not begun yet.
    std::string lastTitle_;
    std::optional<std::string> titleAhead_;

    mutable std::mutex lock_;
    std::string failure_; // guarded by lock_

    std::jthread thread_; // last: it starts once everything above is there
};

} // namespace ZazidEvoz
