#include "IcyDemuxer.hpp"

#include <algorithm>

namespace ZazidEvoz {

bool IcyDemuxer::take(std::string_view data, const AudioHandler& onAudio, const BlockHandler& onBlock) {
    while (!data.empty()) {
        if (metaint_ == 0)
            return onAudio(data);
        if (untilBlock_ > 0) {
            const std::size_t size = std::min(untilBlock_, data.size());
            untilBlock_ -= size;
            if (!onAudio(data.substr(0, size)))
                return false;
            data.remove_prefix(size);
            continue;
        }
        if (!blockSize_) {
            blockSize_ = static_cast<unsigned char>(data.front()) * std::size_t(16);
            data.remove_prefix(1);
            block_.clear();
        }
        const std::size_t size = std::min(*blockSize_ - block_.size(), data.size());
        block_.append(data.substr(0, size));
        data.remove_prefix(size);
        if (block_.size() < *blockSize_)
            continue;
        blockSize_.reset();
        untilBlock_ = metaint_;
        if (!onBlock(block_))
            return false;
    }
    return true;
}

} // namespace ZazidEvoz
