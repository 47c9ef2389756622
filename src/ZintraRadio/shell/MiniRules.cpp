/*
 * Decides the mini player's texts from a deck input and turns spectrum bands into bar heights,
 * spreading the bars over the bands and drawing a slow wave when nothing plays.
 */
#include "shell/MiniRules.hpp"

#include <algorithm>
#include <cmath>

namespace ZintraRadio {

ShownText miniTitle(const DeckInput& input) {
    if (const auto* item = shownItem(input))
        return ShownText::verbatim(item->name);
    return ShownText::key("app.name");
}

ShownText miniSubtitle(const DeckInput& input) {
    // The engine stands still under a video: its state says nothing of the video's.
    if (auto video = videoSubtitle(input))
        return *video;
    if (input.nowPlaying)
        return ShownText::verbatim(*input.nowPlaying);
    if (input.state.kind == ZazidEvoz::PlaybackState::Kind::playing)
        return ShownText::verbatim(input.formatInfo.value_or(std::string()));
    return ShownText::key("deck.stopped");
}

std::optional<std::size_t> miniBandIndex(std::size_t bandCount, int bar) {
    if (bandCount == 0 || bar < 0)
        return std::nullopt;
    // Bars spread evenly over the bands as bandCount*bar/miniBarCount, capped at the last band for
    // bars past miniBarCount.
    return std::min(bandCount - 1, bandCount * static_cast<std::size_t>(bar) / miniBarCount);
}

std::vector<double> miniBarHeights(std::span<const float> bands, bool playing, double seconds,
                                   double height) {
    // The top 8% stays empty and the floor is 3% of the rest, but never under 2: height 100 gives
    // usable 92 and floor 2.76.
    const double usable = 0.92 * height;
    const double floor = std::max(0.03 * usable, 2.0);
    std::vector<double> heights(miniBarCount, floor);
    for (int bar = 0; bar < miniBarCount; ++bar) {
        auto& value = heights[static_cast<std::size_t>(bar)];
        if (playing) {
            const auto band = miniBandIndex(bands.size(), bar);
            const double level = band ? static_cast<double>(bands[*band]) : 0.0;
            // A silent or broken value draws the floor, never more than the whole height.
            value = std::isfinite(level) && level > 0.03 ? std::clamp(usable * level, 2.0, usable) : floor;
        } else {
            // Without playback each bar swings between 2% and 18% of the usable height, its phase
            // shifted by its index so the row moves as a wave.
            value = std::max(usable * (0.1 + 0.08 * std::sin(1.6 * seconds + 0.4 * bar)), 2.0);
        }
    }
    return heights;
}

} // namespace ZintraRadio
