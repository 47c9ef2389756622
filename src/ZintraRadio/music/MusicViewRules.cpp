#include "music/MusicViewRules.hpp"

#include "ZazidEvoz/platform/Text.hpp"
#include "kit/IconRegistry.hpp"
#include "music/MusicRules.hpp"
#include "state/QtValues.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QQmlEngine>
#include <algorithm>

namespace ZintraRadio {

MusicViewRules* MusicViewRules::create(QQmlEngine*, QJSEngine*) {
    static MusicViewRules* rules = new MusicViewRules();
    QQmlEngine::setObjectOwnership(rules, QQmlEngine::CppOwnership);
    return rules;
}

QString MusicViewRules::trackClick(bool commandHeld, bool selectionEmpty, bool isCurrent) const {
    switch (ZintraRadio::trackClick(commandHeld, selectionEmpty, isCurrent)) {
    case TrackClick::toggleSelection:
        return QStringLiteral("toggleSelection");
    case TrackClick::togglePlayback:
        return QStringLiteral("togglePlayback");
    case TrackClick::play:
        break;
    }
    return QStringLiteral("play");
}

QString MusicViewRules::coverOverlay(bool busy, bool isCurrent, bool hovering, bool paused) const {
    switch (ZintraRadio::coverOverlay(busy, isCurrent, hovering, paused)) {
    case CoverOverlay::busy:
        return QStringLiteral("busy");
    case CoverOverlay::equalizer:
        return QStringLiteral("equalizer");
    case CoverOverlay::pause:
        return QStringLiteral("pause");
    case CoverOverlay::play:
        return QStringLiteral("play");
    case CoverOverlay::none:
        break;
    }
    return QStringLiteral("none");
}

int MusicViewRules::ratingAfterClick(int star, int rating) const {
    return ZintraRadio::ratingAfterClick(star, rating);
}

QString MusicViewRules::stars(int rating, const QColor& filled, const QColor& empty) const {
    const int shown = std::clamp(rating, 0, 5);
    const Icons* icons = Icons::create(nullptr, nullptr);
    return QStringLiteral("<font color=\"%1\">%2</font><font color=\"%3\">%4</font>")
        .arg(filled.name(QColor::HexArgb), icons->glyph(QStringLiteral("star.fill")).repeated(shown),
             empty.name(QColor::HexArgb), icons->glyph(QStringLiteral("star")).repeated(5 - shown));
}

QString MusicViewRules::starFamily() const {
    return Icons::create(nullptr, nullptr)->family(QStringLiteral("star.fill"));
}

namespace {

qreal advanceOf(const QString& glyph, const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return QFontMetricsF(font).horizontalAdvance(glyph);
}

} // namespace

qreal MusicViewRules::starAdvance() const {
    // Read by every row's stars: measured once (the star font is the program's own).
    static const qreal advance = advanceOf(
        Icons::create(nullptr, nullptr)->glyph(QStringLiteral("star.fill")), starFamily(), starPixelSize());
    return advance;
}

QString MusicViewRules::trackSubtitle(const QString& artist, const QString& album, bool showsAlbum) const {
    return qtText(ZintraRadio::trackSubtitle(stdText(artist), stdText(album), showsAlbum));
}

QString MusicViewRules::trackDuration(double seconds) const {
    return qtText(trackDurationText(seconds));
}

QVariantMap MusicViewRules::trackRowParts(double rowWidth, double fixedWidth, double badgeWidth,
                                          double starsWidth, double spacing, double titleMinimum) const {
    const auto parts =
        ZintraRadio::trackRowParts(rowWidth, fixedWidth, badgeWidth, starsWidth, spacing, titleMinimum);
    return {{QStringLiteral("badge"), parts.badge}, {QStringLiteral("stars"), parts.stars}};
}

QVariantMap MusicViewRules::queueRow(int index, const QVariant& queueIndex) const {
    std::optional<int> current;
    if (queueIndex.isValid() && !queueIndex.isNull())
        current = queueIndex.toInt();
    const auto state = queueRowState(index, current);
    return {{QStringLiteral("current"), state.current}, {QStringLiteral("played"), state.played}};
}

QString MusicViewRules::queueLength(const QVariantMap& entry) const {
    return qtText(queueLengthText(stationFromMap(entry)).value_or(std::string()));
}

QVariantMap MusicViewRules::grid(double width, double minimum, double maximum, double spacing,
                                 double sidePadding) const {
    const auto layout = adaptiveGrid(width, minimum, maximum, spacing, sidePadding);
    // A grid view's cell carries the gap after its column, and the view lays out as many cells
    // as fit between its margins: the right margin gives the last gap back.
    return {{QStringLiteral("columns"), layout.columns},
            {QStringLiteral("columnWidth"), layout.columnWidth},
            {QStringLiteral("cellWidth"), layout.columnWidth + spacing},
            {QStringLiteral("leftMargin"), layout.leading},
            {QStringLiteral("rightMargin"), layout.leading - spacing}};
}

QVariantMap MusicViewRules::headerFit(double rowWidth, double fixedWidth, double countWidth, double spacing,
                                      double spacerMinimum, double searchMinimum, double searchMaximum,
                                      double countMinimum) const {
    const auto fit = ZintraRadio::headerFit(rowWidth, fixedWidth, countWidth, spacing, spacerMinimum,
                                            searchMinimum, searchMaximum, countMinimum);
    return {{QStringLiteral("search"), fit.search}, {QStringLiteral("count"), fit.count}};
}

QVariantMap MusicViewRules::heroActions(double besideWidth, double underWidth, double fullWidth) const {
    const auto placement = ZintraRadio::heroActions(besideWidth, underWidth, fullWidth);
    return {{QStringLiteral("under"), placement.under}, {QStringLiteral("compact"), placement.compact}};
}

QString MusicViewRules::trimmed(const QString& text) const {
    return qtText(ZazidEvoz::text::trimmedHorizontalWhitespace(stdText(text)));
}

} // namespace ZintraRadio
