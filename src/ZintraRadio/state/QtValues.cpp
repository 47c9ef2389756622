/*
 * Carries engine records and texts into the Qt types that QML reads, and carries stations back.
 * Translated texts come from qtTrId, and their markers are filled in a single pass. Absent
 * optionals become undefined QVariants, and dates become UTC QDateTimes. A station becomes a map
 * whose keys stationFromMap reads back and whose names stationRoles reuses as list roles, so a
 * field added to one of these should be added to all three.
 */
#include "state/QtValues.hpp"

namespace ZintraRadio {

namespace {

// `text`, the translation of `key`, with its "%1", "%2"... filled with `arguments`.
std::string filledText(const char* key, QString text, const QStringList& arguments) {
    // qtTrId hands back the key itself when no translation exists, so an equal text means the key
    // was not found.
    if (text == QLatin1String(key)) {
        // No table holds the key: keep what would have filled it visible.
        if (!arguments.isEmpty())
            text += QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return text.toStdString();
    }
    // One pass over the markers: a "%2" inside the first argument (a file name) stays text.
    QString filled;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // Only one digit is read, so with ten arguments "%10" becomes argument 1 followed by "0".
        // A '%' at the end of the text has no next character and gets -1.
        const int number = at + 1 < text.size() ? text[at + 1].digitValue() : -1;
        // A marker with no matching argument, such as "%3" with two arguments or "%0", is copied
        // as it stands.
        if (text[at] == QLatin1Char('%') && number >= 1 && number <= arguments.size()) {
            filled += arguments[number - 1];
            ++at;
        } else {
            filled += text[at];
        }
    }
    return filled.toStdString();
}

} // namespace

std::string localizedText(const char* key, const QStringList& arguments) {
    return filledText(key, qtTrId(key), arguments);
}

std::string localizedText(const char* key, int count, const QStringList& arguments) {
    // The count overload lets qtTrId choose the plural form and fill "%n"; "%1" and the others are
    // still filled here.
    return filledText(key, qtTrId(key, count), arguments);
}

using ZazidEvoz::Station;

QVariant optionalText(const std::optional<std::string>& text) {
    return text ? QVariant(qtText(*text)) : QVariant();
}

QDateTime qtDate(ZazidEvoz::platform::Date date) {
    const double seconds = ZazidEvoz::platform::secondsSince1970(date);
    // The cast truncates toward zero, so 1.0015 seconds becomes 1001 ms.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0), Qt::UTC);
}

// "isLive" is computed from the station and is never read back by stationFromMap.
QVariantMap stationMap(const Station& station) {
    return {
        {QStringLiteral("kind"), qtText(std::string(ZazidEvoz::rawValue(station.kind)))},
        {QStringLiteral("name"), qtText(station.name)},
        {QStringLiteral("url"), qtText(station.url)},
        {QStringLiteral("genre"), qtText(station.genre)},
        {QStringLiteral("country"), qtText(station.country)},
        {QStringLiteral("countryCode"), qtText(station.countryCode)},
        {QStringLiteral("codec"), qtText(station.codec)},
        {QStringLiteral("bitrate"), static_cast<qint64>(station.bitrate)},
        {QStringLiteral("faviconURL"), qtText(station.faviconURL)},
        {QStringLiteral("votes"), static_cast<qint64>(station.votes)},
        {QStringLiteral("stationUUID"), qtText(station.stationUUID)},
        {QStringLiteral("uploader"), qtText(station.uploader)},
        {QStringLiteral("duration"), static_cast<qint64>(station.duration)},
        {QStringLiteral("thumbnailURL"), qtText(station.thumbnailURL)},
        {QStringLiteral("isLive"), station.isLive()},
    };
}

QVariant optionalStationMap(const std::optional<Station>& station) {
    return station ? QVariant(stationMap(*station)) : QVariant();
}

QVariantList stationMaps(const std::vector<Station>& stations) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(stations.size()));
    for (const auto& station : stations)
        list.append(stationMap(station));
    return list;
}

Station stationFromMap(const QVariantMap& map) {
    // A missing key gives an invalid QVariant, which reads as an empty string here and as 0 for
    // numbers.
    auto text = [&map](const char* key) { return stdText(map.value(QString::fromLatin1(key)).toString()); };
    auto number = [&map](const char* key) {
        return static_cast<std::int64_t>(map.value(QString::fromLatin1(key)).toLongLong());
    };
    Station station;
    station.name = text("name");
    station.url = text("url");
    // The URL must be read first, because a kind text that does not parse falls back to a guess
    // from the URL.
    station.kind = ZazidEvoz::mediaKindFromRawValue(text("kind")).value_or(Station::guessKind(station.url));
    station.genre = text("genre");
    station.country = text("country");
    station.countryCode = text("countryCode");
    station.codec = text("codec");
    station.bitrate = number("bitrate");
    station.faviconURL = text("faviconURL");
    station.votes = number("votes");
    station.stationUUID = text("stationUUID");
    station.uploader = text("uploader");
    station.duration = number("duration");
    station.thumbnailURL = text("thumbnailURL");
    return station;
}

// The "station" role carries the whole map, so a delegate can hand it back to stationFromMap.
std::vector<ListRole<Station>> stationRoles() {
    return {
        {"station", [](const Station& s) { return QVariant(stationMap(s)); }},
        {"kind", [](const Station& s) { return QVariant(qtText(std::string(ZazidEvoz::rawValue(s.kind)))); }},
        {"name", [](const Station& s) { return QVariant(qtText(s.name)); }},
        {"url", [](const Station& s) { return QVariant(qtText(s.url)); }},
        {"genre", [](const Station& s) { return QVariant(qtText(s.genre)); }},
        {"country", [](const Station& s) { return QVariant(qtText(s.country)); }},
        {"countryCode", [](const Station& s) { return QVariant(qtText(s.countryCode)); }},
        {"codec", [](const Station& s) { return QVariant(qtText(s.codec)); }},
        {"bitrate", [](const Station& s) { return QVariant(static_cast<qint64>(s.bitrate)); }},
        {"faviconURL", [](const Station& s) { return QVariant(qtText(s.faviconURL)); }},
        {"votes", [](const Station& s) { return QVariant(static_cast<qint64>(s.votes)); }},
        {"stationUUID", [](const Station& s) { return QVariant(qtText(s.stationUUID)); }},
        {"uploader", [](const Station& s) { return QVariant(qtText(s.uploader)); }},
        {"duration", [](const Station& s) { return QVariant(static_cast<qint64>(s.duration)); }},
        {"thumbnailURL", [](const Station& s) { return QVariant(qtText(s.thumbnailURL)); }},
        {"isLive", [](const Station& s) { return QVariant(s.isLive()); }},
    };
}

} // namespace ZintraRadio
