#include "StationRelay.hpp"

#include "IcyDemuxer.hpp"
#include "IcyMetadataPoller.hpp"
#include "StreamMetadata.hpp"
#include "ZazidEvoz/core/UserAgent.hpp"
#include "ZazidEvoz/platform/HttpClient.hpp"
#include "ZazidEvoz/platform/Text.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ZazidEvoz {

using namespace std::chrono_literals;

namespace {

// ffmpeg's reader tries a dropped stream again at once, then after 1 and 3 s.
constexpr std::array reconnectPauses = {0ms, 1000ms, 3000ms};

std::size_t bytesUnread(int fd) {
    int bytes = 0;
    return ::ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

} // namespace

StationRelay::StationRelay(std::string url, platform::UniqueFd audio, Handlers handlers,
                           std::shared_ptr<platform::Sleeper> sleeper)
    : url_(std::move(url)), audio_(std::move(audio)), handlers_(std::move(handlers)),
      sleeper_(std::move(sleeper)) {
    // Never held up by a decoder that stopped reading: writes wait in poll, which sees a stop.
    ::fcntl(audio_.get(), F_SETFL, ::fcntl(audio_.get(), F_GETFL) | O_NONBLOCK);
    thread_ = std::jthread([this](std::stop_token stop) {
        platform::setCurrentThreadName("ZR relay");
        run(stop);
    });
}

StationRelay::~StationRelay() {
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

std::string StationRelay::failure() const {
    std::lock_guard guard(lock_);
    return failure_;
}

void StationRelay::run(std::stop_token stop) {
    bool first = true, sentAudio = false;
    std::size_t pause = 0;
    for (;;) {
        Transfer result = transfer(first, stop);
        first = false;
        if (stop.stop_requested() || result.decoderGone)
            break;
        sentAudio = sentAudio || result.audio;
        if (result.audio)
            pause = 0;
        if (!sentAudio || pause == reconnectPauses.size()) {
            std::lock_guard guard(lock_);
            failure_ = result.failure;
            break;
        }
        if (reconnectPauses[pause] > 0ms && !sleeper_->sleepFor(reconnectPauses[pause], stop))
            break;
        ++pause;
    }
    audio_.reset(); // the decoder reads the end of the stream
}

StationRelay::Transfer StationRelay::transfer(bool first, std::stop_token stop) {
    Transfer result;
    platform::HttpRequest request;
    request.url = url_;
    request.headers = {"Icy-MetaData: 1"};
    request.userAgent = UserAgent::product;
    request.idleTimeout = 15s; // as long as the decoder would wait for a silent station
    // A station streams for as long as it is listened to; after a year it is asked again.
    request.totalTimeout = std::chrono::hours(24 * 365);
    request.maxBodyBytes = std::numeric_limits<std::int64_t>::max();
    IcyDemuxer demuxer;
    const auto onHeaders = [&](long status, const platform::HttpHeaders& headers) {
        if (status < 200 || status >= 300) {
            result.failure = "Server returned " + std::to_string(status);
            return false;
        }
        std::size_t metaint = 0;
        for (const auto& [name, value] : headers) {
            if (text::equalsIgnoringAsciiCase(name, "icy-metaint"))
                metaint = static_cast<std::size_t>(IcyMetadataPoller::parseMetaint(value).value_or(0));
            else if (first && text::equalsIgnoringAsciiCase(name, "icy-name") && handlers_.stationName)
                // Old stations send Latin-1: the same rule as for their titles.
                if (auto name = StreamMetadataParser::clean(text::decodeLegacyText(value)))
                    handlers_.stationName(*name);
        }
        demuxer = IcyDemuxer(metaint);
        return true;
    };
    const auto onAudio = [&](std::string_view audio) {
        if (!relayAudio(audio, stop)) {
            result.decoderGone = !stop.stop_requested();
            return false;
        }
        result.audio = true;
        return true;
    };
    const auto onBlock = [&](std::string_view block) {
        auto title = IcyMetadataPoller::parseMetadataBlock(block);
        if (!title || *title == lastTitle_)
            return true;
        // The decoder takes in all audio before the title; the title's own waits for it.
        if (!waitUntilRead(stop)) {
            result.decoderGone = !stop.stop_requested();
            return false;
        }
        lastTitle_ = *title;
        titleAhead_ = std::move(*title);
        return true;
    };
    try {
        platform::HttpClient().stream(
            request, onHeaders, [&](std::string_view data) { return demuxer.take(data, onAudio, onBlock); },
            stop);
    } catch (const platform::HttpError& error) {
        if (result.failure.empty())
            result.failure = error.what();
    }
    return result;
}

bool StationRelay::relayAudio(std::string_view audio, std::stop_token stop) {
    if (titleAhead_ && !audio.empty()) {
        // The decoder reads on only once it has decoded all it took in: when it takes the
        // title's first byte, what came before the title is in its output.
        if (!writeAudio(audio.substr(0, 1), stop) || !waitUntilRead(stop))
            return false;
        if (handlers_.title)
            handlers_.title(*titleAhead_);
        titleAhead_.reset();
        audio.remove_prefix(1);
    }
    return writeAudio(audio, stop);
}

bool StationRelay::writeAudio(std::string_view bytes, std::stop_token stop) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(audio_.get(), bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return false; // EPIPE: the decoder has gone
        pollfd entry{audio_.get(), POLLOUT, 0};
        ::poll(&entry, 1, 100);
        if (stop.stop_requested())
            return false;
    }
    return true;
}

bool StationRelay::waitUntilRead(std::stop_token stop) {
    // A pipe tells how much it holds but wakes no one when it empties: look every few
    // milliseconds. The decoder takes what it is given within moments while it plays.
    while (bytesUnread(audio_.get()) > 0) {
        pollfd entry{audio_.get(), 0, 0}; // only POLLERR: the decoder closed its end
        if (::poll(&entry, 1, 5) > 0 || stop.stop_requested())
            return false;
    }
    return true;
}

} // namespace ZazidEvoz
