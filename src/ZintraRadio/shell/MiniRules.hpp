// What the mini player shows: its title, the line under it and the heights of its 40 spectrum
// bars. The texts are chosen from what the deck reads of the models, so an open video is shown
// as the deck shows it.
#pragma once

#include "deck/NowPlayingRules.hpp"
#include "kit/ShownText.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ZintraRadio {

// The name of the item the deck shows (an open video, else the current item), else the
// application's name.
ShownText miniTitle(const DeckInput& input);
// An open video's line is the deck's: connecting while its address is resolved, then its
// uploader. Otherwise the song title when there is one; while playing, the format text (or
// nothing until it is known); otherwise "Stopped".
ShownText miniSubtitle(const DeckInput& input);

inline constexpr int miniBarCount = 40;

// The band bar `bar` shows of `bandCount` bands; none when there are no bands.
std::optional<std::size_t> miniBandIndex(std::size_t bandCount, int bar);

// The 40 bar heights for a spectrum `height` high: live bands while playing (a frame without
// bands draws the floor), otherwise a slow wave travelling across the bars at `seconds`.
std::vector<double> miniBarHeights(std::span<const float> bands, bool playing, double seconds, double height);

} // namespace ZintraRadio
