#include "StationRelay.hpp"

#include "IcyDemuxer.hpp"
#include "IcyMetadataPoller.hpp"
#include "StreamMetadata.hpp"
#include "ZazidEvoz/core/UserAgent.hpp"
#include "ZazidEvoz/platform/Text.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace ZazidEvoz {

using namespace std::chrono_literals;

namespace {

// ffmpeg's reader tries a dropped stream again at once, then after 1 and 3 s.
constexpr std::array reconnectPauses = {0ms, 1000ms, 3000ms};
// While this much sound waits to be heard, the relay rests between its reads and takes what
// came meanwhile in one: a station sends its stream in many small pieces, and waking for each
// cost as much as decoding them. The rest is far shorter than what waits.
constexpr std::uint64_t restAboveFramesAhead = 48000;
constexpr auto relayRest = 200ms;
// A body said to be a page that is still only blanks after this much is taken as it comes.
constexpr std::size_t maxHeldPageStart = 512;

std::size_t bytesUnread(int fd) {
    int bytes = 0;
    return ::ioctl(fd, FIONREAD, &bytes) == 0 && bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

} // namespace

platform::HttpRequest stationStreamRequest(std::string url) {
    platform::HttpRequest request;
    // Addresses from directories and playlists may hold a blank, which curl refuses outright;
    // the decoder's reader sent it encoded.
    for (std::size_t at = url.find(' '); at != std::string::npos; at = url.find(' ', at))
        url.replace(at, 1, "%20");
    request.url = std::move(url);
    request.userAgent = UserAgent::product;
    request.maxRedirects = 8;
    request.certificateCheck = platform::CertificateCheck::Skip;
    return request;
}

std::size_t leadingMetaint(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    std::size_t metaint = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        // Past any real interval: audio only, as if none had been named.
        if (metaint > std::numeric_limits<std::uint32_t>::max())
            return 0;
        metaint = metaint * 10 + static_cast<std::size_t>(c - '0');
    }
    return metaint;
}

std::string serverReturned(long status, std::string_view reason) {
    std::string phrase = text::characterPrefix(text::decodeLegacyText(std::string(reason)), 80);
    if (phrase.empty()) {
        switch (status) {
        case 400: phrase = "Bad Request"; break;
        case 401: phrase = "Unauthorized"; break;
        case 403: phrase = "Forbidden"; break;
        case 404: phrase = "Not Found"; break;
        case 500: phrase = "Internal Server Error"; break;
        case 502: phrase = "Bad Gateway"; break;
        case 503: phrase = "Service Unavailable"; break;
        case 504: phrase = "Gateway Timeout"; break;
        default: break;
        }
    }
    std::string message = "Server returned " + std::to_string(status);
    return phrase.empty() ? message : message + " " + phrase;
}

bool isWebPageContentType(std::string_view contentType) {
    std::string type(contentType.substr(0, contentType.find(';')));
    type = text::lowercased(text::trimmedWhitespace(type));
    return type == "text/html" || type == "application/xhtml+xml";
}

BodyStart bodyStartOf(std::string_view bytes) {
    constexpr std::string_view blanks = " \t\n\f\r";
    const auto isBlank = [&](char c) { return blanks.find(c) != std::string_view::npos; };
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (bytes.size() < byteOrderMark.size() && byteOrderMark.starts_with(bytes))
        return BodyStart::undecided;
    if (bytes.starts_with(byteOrderMark))
        bytes.remove_prefix(byteOrderMark.size());
    const std::size_t text = bytes.find_first_not_of(blanks);
    if (text == std::string_view::npos)
        return BodyStart::undecided;
    std::string head(bytes.substr(text, 16));
    for (char& c : head)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // The openings by which a browser knows a page (WHATWG's sniffing of HTML); a tag's name
    // ends there, with a blank or '>'.
    static constexpr std::string_view tags[] = {
        "<!doctype html", "<html", "<head",  "<script", "<iframe", "<h1",   "<div", "<font",
        "<table",         "<a",    "<style", "<title",  "<b",      "<body", "<br",  "<p"};
    static constexpr std::string_view openings[] = {"<!--", "<?xml"};
    bool mayBegin = false;
    const auto begins = [&](std::string_view pattern, bool tag) {
        if (head.size() < pattern.size() + (tag ? 1 : 0)) {
            mayBegin = mayBegin || pattern.starts_with(head);
            return false;
        }
        return head.starts_with(pattern) &&
               (!tag || isBlank(head[pattern.size()]) || head[pattern.size()] == '>');
    };
    for (std::string_view tag : tags)
        if (begins(tag, true))
            return BodyStart::markup;
    for (std::string_view opening : openings)
        if (begins(opening, false))
            return BodyStart::markup;
    return mayBegin ? BodyStart::undecided : BodyStart::other;
}

StationRelay::StationRelay(std::string url, platform::UniqueFd audio, Handlers handlers,
                           std::shared_ptr<platform::Sleeper> sleeper, std::shared_ptr<platform::Sleeper> pacing)
    : url_(std::move(url)), audio_(std::move(audio)), handlers_(std::move(handlers)),
      sleeper_(std::move(sleeper)), pacing_(std::move(pacing)) {
    // Never held up by a decoder that stopped reading: writes wait in poll, which sees a stop.
    ::fcntl(audio_.get(), F_SETFL, ::fcntl(audio_.get(), F_GETFL) | O_NONBLOCK);
    thread_ = std::jthread([this](std::stop_token stop) {
        platform::setCurrentThreadName("ZR relay");
        run(stop);
    });
}

StationRelay::~StationRelay() {
    end();
}

void StationRelay::end() {
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

std::string StationRelay::failure() const {
    std::lock_guard guard(lock_);
    return failure_;
}

std::uint64_t StationRelay::bytesTaken() const {
    std::lock_guard guard(lock_);
    if (!audio_)
        return takenAtEnd_;
    // Read before the pipe: bytes written in between count as not taken yet, never twice.
    const std::uint64_t written = written_;
    return written - std::min<std::uint64_t>(unreadBytes(), written);
}

void StationRelay::run(std::stop_token stop) {
    bool first = true, sentAudio = false;
    std::size_t pause = 0;
    Transfer result;
    for (;;) {
        result = transfer(first, stop);
        first = false;
        if (stop.stop_requested())
            break;
        sentAudio = sentAudio || result.audio;
        if (result.audio)
            pause = 0;
        // A body of a told length that came whole is an end, not a drop: the stream is over.
        if (result.decoderGone || !sentAudio || pause == reconnectPauses.size() ||
            (result.whole && result.failure.empty()))
            break;
        if (reconnectPauses[pause] > 0ms && !sleeper_->sleepFor(reconnectPauses[pause], stop))
            break;
        ++pause;
    }
    std::lock_guard guard(lock_);
    // A page where the stream should be is said as such, whatever ended its connection: the
    // decoder too gives up on a page long enough to tell, and the engine stops waiting for one
    // that never ends. What a stop cut short is no failure of the station's.
    if (result.page && !result.audio)
        failure_ = webPageMessage;
    else if (!stop.stop_requested())
        failure_ = result.failure;
    takenAtEnd_ = written_ - std::min<std::uint64_t>(unreadBytes(), written_);
    audio_.reset(); // the decoder reads the end of the stream
}

StationRelay::Transfer StationRelay::transfer(bool first, std::stop_token stop) {
    Transfer result;
    platform::HttpRequest request = stationStreamRequest(url_);
    request.headers = {"Icy-MetaData: 1"};
    request.idleTimeout = 15s; // as long as the decoder would wait for a silent station
    // A station streams for as long as it is listened to; after a year it is asked again.
    request.totalTimeout = std::chrono::hours(24 * 365);
    request.maxBodyBytes = std::numeric_limits<std::int64_t>::max();
    IcyDemuxer demuxer;
    progress_ = Progress{written_.load(), std::nullopt};
    connectionMadeSound_ = false;
    const auto onHeaders = [&](const platform::HttpResponse& head) {
        if (!head.isSuccess()) {
            result.failure = serverReturned(head.status, head.reason);
            return false;
        }
        std::size_t metaint = 0;
        for (const auto& [name, value] : head.headers) {
            if (text::equalsIgnoringAsciiCase(name, "icy-metaint"))
                metaint = leadingMetaint(value);
            else if (text::equalsIgnoringAsciiCase(name, "content-type"))
                result.page = isWebPageContentType(value);
            else if (text::equalsIgnoringAsciiCase(name, "content-length"))
                result.whole = true;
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
        return true;
    };
    const auto onBlock = [&](std::string_view block) {
        auto title = IcyMetadataPoller::parseMetadataBlock(block);
        if (!title || *title == lastTitle_)
            return true;
        // The decoder takes in all audio before the title; the title's own waits for it.
        if (!waitUntilTaken(written_, stop)) {
            result.decoderGone = !stop.stop_requested();
            return false;
        }
        lastTitle_ = *title;
        titleAhead_ = std::move(*title);
        return true;
    };
    // A body said to be a page is held back until its first bytes tell whether they are one.
    std::string pageStart;
    auto bodyStart = BodyStart::undecided;
    const auto onBody = [&](std::string_view data) {
        if (!result.page || bodyStart != BodyStart::undecided)
            return demuxer.take(data, onAudio, onBlock);
        pageStart.append(data);
        bodyStart = bodyStartOf(pageStart);
        if (bodyStart == BodyStart::markup)
            return false; // a page: the connection ends here
        if (bodyStart == BodyStart::undecided && pageStart.size() < maxHeldPageStart)
            return true;
        bodyStart = BodyStart::other;
        return demuxer.take(std::exchange(pageStart, {}), onAudio, onBlock);
    };
    try {
        platform::HttpClient().stream(request, onHeaders, onBody, stop);
    } catch (const platform::HttpError& error) {
        result.whole = false;
        if (result.failure.empty())
            result.failure = error.what();
    }
    // A body that ended before its first bytes told what it is goes on as it came.
    if (bodyStart == BodyStart::undecided && !pageStart.empty())
        demuxer.take(pageStart, onAudio, onBlock);
    if (result.decoderGone || stop.stop_requested()) {
        result.audio = connectionMadeSound_;
    } else {
        const auto sound = madeSoundInTheEnd(stop);
        result.audio = sound.value_or(false);
        result.decoderGone = !sound && !stop.stop_requested();
    }
    return result;
}

bool StationRelay::relayAudio(std::string_view audio, std::stop_token stop) {
    if (titleAhead_ && !audio.empty()) {
        // The decoder reads on only once it has decoded all it took in: when it takes the
        // title's first byte, what came before the title is in its output.
        if (!writeAudio(audio.substr(0, 1), stop) || !waitUntilTaken(written_, stop))
            return false;
        if (handlers_.title)
            handlers_.title(*titleAhead_);
        titleAhead_.reset();
        audio.remove_prefix(1);
    }
    if (!writeAudio(audio, stop))
        return false;
    if (!connectionMadeSound_)
        connectionMadeSound_ = madeSound();
    if (handlers_.framesAhead && handlers_.framesAhead() >= restAboveFramesAhead &&
        !pacing_->sleepFor(relayRest, stop))
        return false;
    return true;
}

bool StationRelay::writeAudio(std::string_view bytes, std::stop_token stop) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(audio_.get(), bytes.data(), bytes.size());
        if (count > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
            written_ += static_cast<std::uint64_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            return false; // EPIPE: the decoder has gone
        pollfd entry{audio_.get(), POLLOUT, 0};
        ::poll(&entry, 1, 100);
        if (stop.stop_requested())
            return false;
    }
    return true;
}

std::size_t StationRelay::unreadBytes() const {
    return bytesUnread(audio_.get());
}

bool StationRelay::waitUntilTaken(std::uint64_t offset, std::stop_token stop) {
    // A pipe tells how much it holds but wakes no one when it empties: look every few
    // milliseconds. The decoder takes what it is given within moments while it plays.
    while (written_ - unreadBytes() < offset) {
        pollfd entry{audio_.get(), 0, 0}; // only POLLERR: the decoder closed its end
        if (::poll(&entry, 1, 5) > 0 || stop.stop_requested())
            return false;
    }
    return true;
}

bool StationRelay::madeSound() {
    // Sound made before the decoder reached the connection's bytes came of an earlier one.
    if (!progress_.framesBefore) {
        if (written_ - unreadBytes() < progress_.firstByte)
            return false;
        progress_.framesBefore = handlers_.decodedFrames();
    }
    return handlers_.decodedFrames() >= *progress_.framesBefore + playableFrames;
}

std::optional<bool> StationRelay::madeSoundInTheEnd(std::stop_token stop) {
    if (connectionMadeSound_ || written_ == progress_.firstByte)
        return connectionMadeSound_;
    if (!waitUntilTaken(progress_.firstByte, stop))
        return std::nullopt;
    // Once the decoder has read all of them, what it made of them is in its output, but for
    // the last piece it read, which is too little to matter.
    if (!madeSound() && !waitUntilTaken(written_, stop))
        return std::nullopt;
    return connectionMadeSound_ = madeSound();
}

} // namespace ZazidEvoz
