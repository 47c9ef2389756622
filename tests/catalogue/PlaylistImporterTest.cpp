#include "ZazidEvoz/catalogue/PlaylistImporter.hpp"

#include "ZazidEvoz/platform/Files.hpp"
#include "support/Sandbox.hpp"

#include <fstream>
#include <gtest/gtest.h>

using namespace ZazidEvoz;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

const fs::path fixtures = fs::path(ZINTRARADIO_TEST_FIXTURES) / "playlists";

struct Expected {
    std::string name;
    std::string url;
    std::string genre = "";
    MediaKind kind = MediaKind::radio;
};

void expectStations(const std::vector<Station>& stations, const std::vector<Expected>& expected) {
    ASSERT_EQ(stations.size(), expected.size());
    for (std::size_t i = 0; i < stations.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(stations[i].name, expected[i].name);
        EXPECT_EQ(stations[i].url, expected[i].url);
        EXPECT_EQ(stations[i].genre, expected[i].genre);
        EXPECT_EQ(stations[i].kind, expected[i].kind);
    }
}

} // namespace

TEST(PlaylistImporter, ChoosesTheFormatByExtensionThenByContent) {
    struct Case {
        const char* extension;
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"m3u", "\n  [PlayList]\nFile1=http://a.example/\nTitle1=A\n", {"A"}},
        {"PLS", "File1=http://a.example/\nTitle1=A", {"A"}},
        {"txt", R"({"stations": [{"url": "http://a.example/", "name": "J"}]})", {"J"}},
        {"m3u", R"([{"url": "http://a.example/", "name": "J"}])", {"J"}},
        {"JSON", "#EXTM3U\nhttp://a.example/", {}},
        {"m3u8", "#EXTM3U\n#EXTINF:-1,M\nhttp://a.example/x", {"M"}},
        {"", " \n http://a.example/x \n", {"a.example"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const Station& station : PlaylistImporter::parse(c.text, c.extension))
            names.push_back(station.name);
        EXPECT_EQ(names, c.names) << c.extension << ": " << c.text;
    }
}

TEST(PlaylistImporter, ExtendedM3U) {
    auto stations = PlaylistImporter::importFile(fixtures / "extended.m3u");
    expectStations(
        stations,
        {
            {"Second Name", "https://jazz.example/live", "Jazz"},
            {"Pop Hits", "HTTP://POP.EXAMPLE/stream", "Pop"},
            // A quote in a name is part of it, and hides no comma of the attributes.
            {"The \"Best", "https://best.example:8000/live"},
            {"Talk \"Live\" Radio", "http://talk.example/live", "Talk"},
            {"file:///home/user/Music/song.mp3", "file:///home/user/Music/song.mp3", "", MediaKind::file},
            {"www.youtube.com", "https://www.youtube.com/watch?v=abc", "", MediaKind::youtube},
        });
    for (const Station& station : stations) {
        EXPECT_EQ(station.country, "");
        EXPECT_EQ(station.bitrate, 0);
        EXPECT_EQ(station.stationUUID, "");
    }
}

TEST(PlaylistImporter, PLS) {
    expectStations(PlaylistImporter::importFile(fixtures / "stations.pls"),
                   {
                       {"One", "https://one.example/live"},
                       {"Two", "http://two.example/stream"},
                       {"three.example", "https://three.example:8443/x"},
                       {"four.example", "http://user:secret@four.example/"},
                   });
    // Odd entry numbers: signs, huge numbers and later lines replacing earlier ones.
    expectStations(PlaylistImporter::parsePLS(
                       "File+2=http://b.example/\nFile99999999999999999999=http://x.example/\n"
                       "File-1=http://a.example/\nfile1=http://c.example/\nFILE1=http://d.example/\n"
                       "File+-3=http://e.example/"),
                   {{"a.example", "http://a.example/"},
                    {"d.example", "http://d.example/"},
                    {"b.example", "http://b.example/"}});
}

TEST(PlaylistImporter, JSONStationLists) {
    auto loose = PlaylistImporter::importFile(fixtures / "olvanta-config.json");
    expectStations(loose, {
                              {"Fav", "https://fav.example/live", "jazz"},
                              {"Capital", "https://cap.example/live", "pop"},
                              {"Typed fallback", "https://typed.example/"},
                              {"Fraction", "https://fraction.example/"},
                              {"http://hist.example/x", "http://hist.example/x"},
                          });
    EXPECT_EQ(loose[0].country, "Austria");
    EXPECT_EQ(loose[0].bitrate, 128);
    EXPECT_EQ(loose[1].bitrate, 96);
    EXPECT_EQ(loose[2].bitrate, 0);
    EXPECT_EQ(loose[3].bitrate, 0);

    auto typed = PlaylistImporter::importFile(fixtures / "typed.json");
    expectStations(typed, {
                              {"Clip", "https://www.youtube.com/watch?v=xyz", "", MediaKind::youtube},
                              {"Song", "/home/user/Music/song.mp3", "", MediaKind::file},
                              {"Directory", "https://dir.example/live"},
                          });
    EXPECT_EQ(typed[0].duration, 215);
    EXPECT_EQ(typed[0].uploader, "Channel");
    EXPECT_EQ(typed[2].votes, 12);
    EXPECT_EQ(typed[2].codec, "AAC");

    // One station of the typed form missing a key sends the whole array to the loose form.
    auto mixed = PlaylistImporter::parseJSON(
        R"([{"kind": "radio", "name": "A", "url": "https://a.example/"}, {"name": "B", "url": "ftp://b.example/"}])");
    expectStations(mixed, {{"A", "https://a.example/"}});
    EXPECT_TRUE(PlaylistImporter::parseJSON(R"([{"url": "https://a.example/"}, 5])").empty());
    EXPECT_TRUE(PlaylistImporter::parseJSON(R"({"stations": {"url": "https://a.example/"}})").empty());
}

TEST(PlaylistImporter, BrokenAndHostileFiles) {
    EXPECT_TRUE(PlaylistImporter::importFile(fixtures / "broken.json").empty());
    expectStations(PlaylistImporter::importFile(fixtures / "hostile.m3u"),
                   {{"Fine", "https://fine.example/live"}});
    EXPECT_TRUE(PlaylistImporter::parse(std::string(200000, '['), "json").empty());
    EXPECT_TRUE(PlaylistImporter::parse(std::string(200000, '[') + std::string(200000, ']'), "json").empty())
        << "deep nesting must neither overflow the stack on reading nor on freeing";
    EXPECT_TRUE(PlaylistImporter::parse(std::string("\xFF\xFE\x00garbage", 10), "m3u").empty());

    expectStations(PlaylistImporter::importFile(fixtures / "latin1.m3u"),
                   {{"\u00D61 Wien \u2013 Kultur", "https://oe1.example/live"}});
    expectStations(PlaylistImporter::importFile(fixtures / "bom-pls.m3u"),
                   {{"With Mark", "https://bom.example/live"}});
}

TEST(PlaylistImporter, AddressesWithControlCharactersOrOverlongAreSkippedInEveryForm) {
    const std::string overlong = "https://long.example/" + std::string(8 * 1024, 'x');
    const std::string good = "https://good.example/";
    json::Value loose = {{"stations", json::Value::array({{{"url", "https://bad.example/a\0b"s}},
                                                          {{"URL", "https://bad.example/\r\n"}},
                                                          {{"url", overlong}},
                                                          {{"url", good}}})}};
    Station typedBad, typedGood;
    typedBad.url = "https://bad.example/\0"s;
    typedGood.url = good;
    struct Case {
        const char* form;
        std::string text;
    } cases[] = {
        {"m3u", "#EXTM3U\n#EXTINF:-1,Bad\nhttps://bad.example/a\0b\nhttps://bad.example/\x1b\n"s + overlong +
                    "\n" + good},
        {"pls", "[playlist]\nFile1=https://bad.example/a\0b\nFile2=file:///x\x01y\n"s + "File3=" + overlong +
                    "\nFile4=" + good},
        {"json", loose.dump()},
        {"json", json::Value::array({toJson(typedBad), toJson(typedGood)}).dump()},
    };
    for (const Case& c : cases) {
        std::vector<std::string> urls;
        for (const Station& station : PlaylistImporter::parse(c.text, c.form))
            urls.push_back(station.url);
        EXPECT_EQ(urls, std::vector<std::string>{good}) << c.form << ": " << c.text.substr(0, 80);
    }
}

TEST(PlaylistImporter, FilesAreReadWithACap) {
    fs::path folder = testkit::makeTemporaryFolder("playlists");
    EXPECT_THROW(PlaylistImporter::importFile(folder / "missing.m3u"), platform::FileError);

    fs::path large = folder / "large.m3u";
    {
        std::ofstream file(large, std::ios::binary);
        std::string line = "http://a.example/" + std::string(1000, 'x') + "\n";
        for (std::size_t written = 0; written <= PlaylistImporter::maxFileBytes; written += line.size())
            file << line;
    }
    EXPECT_THROW(PlaylistImporter::importFile(large), platform::FileError);

    testkit::FifoWithText fifo(folder / "fifo.m3u", "http://fed.example/stream\n");
    EXPECT_THROW(PlaylistImporter::importFile(folder / "fifo.m3u"), platform::FileError);
}

TEST(PlaylistImporter, ExportM3U) {
    EXPECT_EQ(PlaylistImporter::exportM3U({}), "#EXTM3U\n");

    Station quoted;
    quoted.name = "Quote, \"Radio\"";
    quoted.url = "https://q.example/live";
    quoted.genre = "say \"jazz\"";
    Station plain;
    plain.name = "Plain";
    plain.url = "http://p.example/";
    EXPECT_EQ(PlaylistImporter::exportM3U({quoted, plain}),
              "#EXTM3U\n"
              "#EXTINF:-1 group-title=\"say 'jazz'\",Quote, \"Radio\"\n"
              "https://q.example/live\n"
              "#EXTINF:-1,Plain\n"
              "http://p.example/\n");

    // Line breaks in a name, genre or URL must not start lines of their own.
    Station injected;
    injected.name = "Evil\nhttp://evil.example/\r\n#EXTINF:-1,Other\u2028x";
    injected.genre = "rock\npop";
    injected.url = "https://good.example/\nhttp://evil.example/";
    std::string text = PlaylistImporter::exportM3U({injected});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    auto back = PlaylistImporter::parseM3U(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].url, "https://good.example/ http://evil.example/");

    // Nor is any other control character written, a NUL least of all.
    Station controlled;
    controlled.name = "Nul\0Name\x1b"s;
    controlled.genre = "g\0"s;
    controlled.url = "https://c.example/\0x"s;
    EXPECT_EQ(PlaylistImporter::exportM3U({controlled}),
              "#EXTM3U\n#EXTINF:-1 group-title=\"g \",Nul Name \nhttps://c.example/ x\n");
}

TEST(PlaylistImporter, ExportedStationsImportBack) {
    Station jazz;
    jazz.name = "Jazz, Wien";
    jazz.url = "https://jazz.example/live";
    jazz.genre = "jazz, swing";
    Station clip;
    clip.kind = MediaKind::youtube;
    clip.name = "Ö3 Clip";
    clip.url = "https://www.youtube.com/watch?v=abc";
    Station song;
    song.kind = MediaKind::file;
    song.name = "Song";
    song.url = "file:///home/user/Music/song.mp3";
    std::vector<Station> stations{jazz, clip, song};
    // Names the export writes as they are: quotes, commas and text that reads like attributes
    // stay the name, and give no genre.
    const std::pair<const char*, const char*> quoted[] = {
        {"Say \"Hi\" FM", ""},
        {"group-title=\"x\",Name \"Q\"", ""},
        {",Name \"Q\"", ""},
        {",Name \"Q\" tail", "pop"},
        {"tvg-name=\"x\",Name \"Q\"", "rock, indie"},
        {"Quote, \"Radio\"", "say 'jazz'"},
        {"The \"Best", ""},
        {"\"", "a \u2018b\u2019, c"},
        {"key=\"a, b\" Name", ""},
    };
    for (const auto& [name, genre] : quoted) {
        Station station;
        station.name = name;
        station.genre = genre;
        station.url = "https://q" + std::to_string(stations.size()) + ".example/live";
        stations.push_back(station);
    }

    fs::path file = testkit::makeTemporaryFolder("export") / "ZintraRadio.m3u";
    platform::writeFileAtomically(file, PlaylistImporter::exportM3U(stations));
    const auto imported = PlaylistImporter::importFile(file);
    const auto namesAndGenres = [](const std::vector<Station>& list) {
        std::vector<std::string> texts;
        for (const Station& station : list)
            texts.push_back(station.name + " | " + station.genre);
        return texts;
    };
    EXPECT_EQ(namesAndGenres(imported), namesAndGenres(stations));
    EXPECT_EQ(imported, stations);
}
