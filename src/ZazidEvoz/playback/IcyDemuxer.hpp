// Parts an ICY stream into its audio and its metadata blocks: after every `metaint` bytes of
// audio comes a length byte L and L x 16 bytes of metadata ("StreamTitle='...';" padded with
// NULs); L = 0 is an empty block.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ZazidEvoz {

class IcyDemuxer {
public:
    using AudioHandler = std::function<bool(std::string_view audio)>;
    using BlockHandler = std::function<bool(std::string_view block)>;

    // `metaint` 0: the stream holds audio only.
    explicit IcyDemuxer(std::size_t metaint = 0) : metaint_(metaint), untilBlock_(metaint) {}

    // Takes the next bytes of the stream, however they are cut, and hands on each stretch of
    // audio and each whole block (maybe empty), in order. A handler returning false ends the
    // piece there; so does take(), returning false.
    bool take(std::string_view data, const AudioHandler& onAudio, const BlockHandler& onBlock);
    // What has come of a block whose end has not come yet (a stream that ended inside one).
    std::string_view blockSoFar() const { return blockSize_ ? std::string_view(block_) : std::string_view(); }

private:
    std::size_t metaint_;
    std::size_t untilBlock_;               // audio bytes before the next block
    std::optional<std::size_t> blockSize_; // the block being read, once its length byte came
    std::string block_;
};

} // namespace ZazidEvoz
