#include "ZazidEvoz/playback/IcyDemuxer.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ZazidEvoz;

namespace {

struct Parted {
    std::string audio;
    std::vector<std::string> blocks;
};

// Feeds `stream` to a demuxer in pieces of `piece` bytes.
Parted part(const std::string& stream, std::size_t metaint, std::size_t piece) {
    Parted parted;
    IcyDemuxer demuxer(metaint);
    for (std::size_t at = 0; at < stream.size(); at += piece)
        demuxer.take(
            std::string_view(stream).substr(at, piece),
            [&](std::string_view audio) {
                parted.audio.append(audio);
                return true;
            },
            [&](std::string_view block) {
                parted.blocks.emplace_back(block);
                return true;
            });
    return parted;
}

std::string block(const std::string& text) {
    std::string padded = text;
    padded.resize((text.size() + 15) / 16 * 16, '\0');
    return std::string(1, static_cast<char>(padded.size() / 16)) + padded;
}

} // namespace

// However the network cuts the stream, the audio comes out whole and every block apart, a block
// holding a NUL included.
TEST(IcyDemuxer, PartsAudioFromBlocksHoweverTheStreamIsCut) {
    const std::string title = std::string("StreamTitle='NUL\0Inside';", 25);
    const std::string stream = "abcdef" + block(title) + "ghijkl" + std::string(1, '\0') + "mnopqr" +
                               block("StreamTitle='Next';") + "stu";
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        SCOPED_TRACE(piece);
        const auto parted = part(stream, 6, piece);
        EXPECT_EQ(parted.audio, "abcdefghijklmnopqrstu");
        ASSERT_EQ(parted.blocks.size(), 3u);
        EXPECT_EQ(parted.blocks[0].substr(0, title.size()), title);
        EXPECT_EQ(parted.blocks[1], "");
        EXPECT_EQ(parted.blocks[2].substr(0, 19), "StreamTitle='Next';");
    }
    // Without an interval the stream is audio only.
    EXPECT_EQ(part(stream, 0, 7).audio, stream);
}

// A stream that ends inside a block leaves what came of it.
TEST(IcyDemuxer, KeepsWhatCameOfABlockCutOff) {
    IcyDemuxer demuxer(2);
    const auto none = [](std::string_view) { return true; };
    demuxer.take(std::string("ab") + char(2) + "StreamTitle=", none, none);
    EXPECT_EQ(demuxer.blockSoFar(), "StreamTitle=");
}
