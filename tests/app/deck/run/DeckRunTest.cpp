// The deck and the station panels in the real main window under a private X display, with the
// real state layer, a local radio server streaming with ICY titles and a local station
// directory: playing from the list, pausing and resuming from the deck, recording to a file,
// filtering, adding a station through the form, searching the directory and playing a hit.
// Pictures of the deck and of each panel are kept as test artefacts.
#include "DeckKit.hpp"
#include "MainWindowKit.hpp"
#include "QmlKit.hpp"
#include "QtTestKit.hpp"
#include "ZazidEvoz/catalogue/LibraryStore.hpp"
#include "qtsupport/DeckKit.hpp"
#include "state/AppRuntime.hpp"
#include "support/Sandbox.hpp"
#include "support/StreamServer.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItemGrabResult>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <filesystem>
#include <gtest/gtest.h>

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;
using namespace std::chrono_literals;
using ZazidEvoz::Station;

namespace fs = std::filesystem;

namespace {

// One window for the process: the servers, the library and the main window with its views.
struct Window : MainWindowRun {
    ZazidEvoz::testkit::StreamServer radio;
    StationDirectory directory;
    std::string liveURL;
    std::string nightURL;
    fs::path support = ZazidEvoz::testkit::makeTemporaryFolder("deckrun");

    Window() {
        radio.addStream("/live", toneStation("Local Test FM", 2));
        radio.setTitle("/live", "Artist One - Song One");
        radio.addStream("/night", toneStation("Night Owl", 2));
        radio.setTitle("/night", "Owl Band - Midnight");
        radio.start();
        liveURL = radio.url("/live");
        nightURL = radio.url("/night");

        directory.answer("name=Night",
                         {{"Night Owl FM", nightURL}, {"Nightwave Radio", "http://127.0.0.1:9/night"}});
        directory.answer("name=night", {{"Night Owl FM", nightURL}});
        directory.answer("/json/stations/topclick/100", {{"Night Owl FM", nightURL},
                                                         {"Top Hits Radio", "http://127.0.0.1:9/top"},
                                                         {"Classic Lounge", "http://127.0.0.1:9/lounge"}});
        directory.answerRaw("/json/tags",
                            R"([{"name":"rock","stationcount":900},{"name":"Jazz","stationcount":700},
            {"name":"pop","stationcount":650},{"name":"news","stationcount":300}])");
        directory.answerRaw("/json/countries", R"([{"name":"Austria","iso_3166_1":"AT","stationcount":300},
            {"name":"Germany","iso_3166_1":"DE","stationcount":2000}])");
        ::setenv("ZINTRARADIO_DIRECTORY_API", directory.base().c_str(), 1);

        Station live = deckStation("Local Test FM", liveURL, "test, tone", "");
        live.countryCode = "AT";
        live.bitrate = 128;
        Station night = deckStation("Nightwave Radio", "http://127.0.0.1:9/night", "ambient, electronic");
        night.countryCode = "DE";
        night.bitrate = 192;
        const Station markup = deckStation("<b>Bold</b> Radio", "http://127.0.0.1:9/bold", "<i>rock</i>");
        ZazidEvoz::LibraryStore(support).save(
            ZazidEvoz::LibrarySnapshot({live, night, markup}, {}, {}, {}, std::nullopt, 0.6f, "zintra"));

        AppRuntime::Options options = windowRunOptions(support);
        options.model.loadDirectory = true;
        AppRuntime::configure(std::move(options));
        open();
    }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new ReleaseRun<Window>);

// The item drawn afresh into an image of its own, whatever picture of it the window keeps.
QImage drawnAfresh(QQuickItem* item) {
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result)
        return {};
    bool ready = false;
    QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&ready] { ready = true; });
    if (!pumpUntil([&] { return ready; }))
        return {};
    return result->image().convertToFormat(QImage::Format_ARGB32);
}

// How many cells of 8×8 pixels of the window's picture of an item differ from the item drawn
// afresh; -1 when the two pictures are not of one size. Text drawn through a cached picture is
// antialiased a little differently (it is drawn flipped, then flipped back), which a cell's mean
// evens out; content that differs (a chip's fill, a row, a line of text) moves it far more.
// Cells where the item lets the window through are not its own to compare.
int differingCells(const QImage& shown, const QImage& drawn) {
    if (shown.size() != drawn.size() || drawn.isNull())
        return -1;
    constexpr int cell = 8;
    constexpr int tolerance = 24; // of 255, for a cell's mean of one channel
    const QImage window = shown.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int top = 0; top + cell <= drawn.height(); top += cell) {
        for (int left = 0; left + cell <= drawn.width(); left += cell) {
            int sums[2][3] = {};
            bool opaque = true;
            for (int y = top; y < top + cell; ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(window.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
                for (int x = left; x < left + cell; ++x) {
                    opaque = opaque && qAlpha(b[x]) == 255;
                    const QRgb pair[2] = {a[x], b[x]};
                    for (int i = 0; i < 2; ++i) {
                        sums[i][0] += qRed(pair[i]);
                        sums[i][1] += qGreen(pair[i]);
                        sums[i][2] += qBlue(pair[i]);
                    }
                }
            }
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || std::abs(sums[0][c] - sums[1][c]) > tolerance * cell * cell;
            differing += opaque && differs ? 1 : 0;
        }
    }
    return differing;
}

class DeckRun : public WindowRunTest<Window> {
protected:
    // Waits until the window has laid out what changed: a list makes and places its rows, a
    // popup and a column their items, when the window polishes them ahead of its next frame.
    void settle() {
        EXPECT_TRUE(QQuickTest::qWaitForPolish(run->window, hangGuardMilliseconds))
            << "the window laid nothing out";
    }

    // Shows a module's panel once its entrance (a fade in, rising) has ended and it is laid out.
    void showPanel(const char* module) {
        ui->show(QString::fromLatin1(module));
        QQuickItem* panel = run->find("modulePanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(pumpUntil([&] { return panel->opacity() == 1 && panel->y() == 0; }))
            << "the panel came in";
        settle();
    }

    // A click where the item stands once laid out; its handlers run as the button is released.
    void click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        settle();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(run->window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Clicks into a field and empties it.
    void enter(QQuickItem* field) {
        ASSERT_NE(field, nullptr);
        QQuickItem* input = QmlKit::child(field, "fieldInput");
        ASSERT_NE(input, nullptr);
        click(input);
        input->setProperty("text", QString());
    }

    // Types into a field as the keyboard does; each key reaches the field as it is sent.
    void type(QQuickItem* field, const QString& text) {
        enter(field);
        for (const QChar c : text)
            QTest::keyClick(run->window, c.toLatin1());
    }

    // Pastes into a field as Ctrl+V does.
    void paste(QQuickItem* field, const QString& text) {
        enter(field);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(run->window, Qt::Key_V, Qt::ControlModifier);
    }

    void pressReturn() { QTest::keyClick(run->window, Qt::Key_Return); }

    QString text(const char* name) const { return run->find(name)->property("text").toString(); }

    bool waitForState(const char* state, std::chrono::milliseconds timeout = hangGuard) {
        return pumpUntil([&] { return model->stateName() == QLatin1String(state); }, timeout);
    }
};

} // namespace

TEST_F(DeckRun, TheFilterHookSearchesTheDirectoryAndAHitPlays) {
    // Set before the window starts, when this test is the process's first.
    ::setenv("ZINTRARADIO_FILTER", "Night", 1);
    start();
    if (!model->current())
        run->grab("deckrun-deck-idle.png", "deckSlot");
    showPanel("stations");
    QQuickItem* filter = run->find("stationsFilter");
    ASSERT_NE(filter, nullptr);
    if (filter->property("text").toString().isEmpty()) // the window was started by another test
        type(filter, QStringLiteral("Night"));
    EXPECT_EQ(filter->property("text").toString(), QStringLiteral("Night"));
    EXPECT_TRUE(pumpUntil([&] { return run->find("stationRow_http://127.0.0.1:9/night") != nullptr; }));
    const std::string hitRow = "directoryRow_" + run->nightURL;
    ASSERT_TRUE(pumpUntil([&] { return run->find(hitRow) != nullptr; }));
    settle();
    run->grab("deckrun-stations-search.png", "sidePanel");

    click(run->find(hitRow));
    ASSERT_TRUE(waitForState("playing")) << model->failureText().toStdString();
    EXPECT_EQ(model->current()->url, run->nightURL);
    EXPECT_EQ(text("deckTitle"), QStringLiteral("Night Owl FM"));
    ASSERT_TRUE(pumpUntil([&] { return text("deckSubtitle") == QLatin1String("Owl Band - Midnight"); }));
    // The picture shows the meters swinging with the sound.
    EXPECT_TRUE(pumpUntil([&] { return run->find("deckMeters")->property("levelLeft").toDouble() > 0.1; }));
    run->grab("deckrun-directory-hit-playing.png");
    model->stop();
    ASSERT_TRUE(waitForState("stopped"));
}

TEST_F(DeckRun, PlayFromTheListPauseAndResumeFromTheDeckAndRecord) {
    start();
    showPanel("stations");
    type(run->find("stationsFilter"), QString());
    QQuickItem* row = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (row = run->find("stationRow_" + run->liveURL)) != nullptr; }));
    click(row);
    ASSERT_TRUE(waitForState("playing")) << model->failureText().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return text("deckSubtitle") == QLatin1String("Artist One - Song One"); }));
    EXPECT_EQ(text("deckTitle"), QStringLiteral("Local Test FM"));
    EXPECT_TRUE(run->find("deckLive")->isVisible());
    EXPECT_TRUE(row->property("current").toBool());
    EXPECT_TRUE(run->find("deckMeters")->property("moving").toBool());
    EXPECT_TRUE(pumpUntil([&] { return run->find("deckMeters")->property("levelLeft").toDouble() > 0.1; }));
    EXPECT_TRUE(pumpUntil([&] { return text("clockElapsed") != QLatin1String("0:00"); })) << "the clock runs";
    run->grab("deckrun-deck-playing.png", "deckSlot");
    run->grab("deckrun-window-playing.png");

    QQuickItem* playPause = run->find("deckPlayPause");
    EXPECT_EQ(QmlKit::child(playPause, "playGlyph")->property("symbol").toString(),
              QStringLiteral("pause.fill"));
    click(playPause);
    ASSERT_TRUE(waitForState("paused"));
    EXPECT_EQ(QmlKit::child(playPause, "playGlyph")->property("symbol").toString(),
              QStringLiteral("play.fill"));
    EXPECT_FALSE(run->find("deckLive")->isVisible());
    EXPECT_EQ(text("deckSubtitle"), QStringLiteral("Artist One - Song One"));
    run->grab("deckrun-deck-paused.png", "deckSlot");
    click(playPause);
    ASSERT_TRUE(waitForState("playing"));

    // A recording from the deck: the running time, then a file with sound in it.
    click(run->find("recordButton"));
    ASSERT_TRUE(model->isRecording());
    EXPECT_TRUE(pumpUntil([&] {
        const QString shown = text("recordText");
        return shown != QLatin1String("REC") && shown != QLatin1String("0:00");
    })) << "the running time";
    run->grab("deckrun-deck-recording.png", "deckSlot");
    click(run->find("recordButton"));
    EXPECT_FALSE(model->isRecording());
    EXPECT_EQ(text("recordText"), QStringLiteral("REC"));
    ASSERT_TRUE(pumpUntil([&] { return !model->recordings().empty(); }));
    const fs::path file = model->recordings().front().url;
    EXPECT_TRUE(pumpUntil([&] { return fs::exists(file) && fs::file_size(file) > 1000; })) << file;

    click(run->find("deckStop"));
    ASSERT_TRUE(waitForState("stopped"));
    EXPECT_EQ(text("deckSubtitle"), QStringLiteral("Stopped"));
}

TEST_F(DeckRun, AFilterNarrowsTheListAndTheFormAddsAStation) {
    start();
    showPanel("stations");
    type(run->find("stationsFilter"), QStringLiteral("tone"));
    EXPECT_TRUE(pumpUntil([&] { return run->find("stationRow_" + run->liveURL) != nullptr; }));
    EXPECT_TRUE(pumpUntil([&] { return run->find("stationRow_http://127.0.0.1:9/night") == nullptr; }));
    type(run->find("stationsFilter"), QString());
    EXPECT_TRUE(run->find("stationsList")->isVisible());

    const auto before = model->library().stations.size();
    click(run->find("stationsAdd"));
    ASSERT_TRUE(pumpUntil([&] { return run->find("addForm") != nullptr; }));
    type(run->find("addName"), QStringLiteral("Evening Jazz"));
    pressReturn(); // no link yet: nothing happens (the form adds, or not, as Return reaches it)
    EXPECT_NE(run->find("addForm"), nullptr);
    EXPECT_EQ(model->library().stations.size(), before);
    type(run->find("addGenre"), QStringLiteral("jazz"));
    settle();
    run->grab("deckrun-add-form.png", "sidePanel");
    type(run->find("addLink"), QStringLiteral("http://127.0.0.1:9/evening"));
    pressReturn();
    EXPECT_TRUE(pumpUntil([&] { return run->find("addForm") == nullptr; }));
    ASSERT_EQ(model->library().stations.size(), before + 1);
    EXPECT_EQ(model->library().stations.back().name, "Evening Jazz");
    EXPECT_EQ(model->library().stations.back().genre, "jazz");
    EXPECT_TRUE(pumpUntil([&] { return run->find("stationRow_http://127.0.0.1:9/evening") != nullptr; }));
}

// What is no station link is refused with a word under the link field, and the form stays
// open with the cursor in it; line breaks pasted into the name are kept out of it.
TEST_F(DeckRun, TheFormRefusesWhatIsNoStationLink) {
    start();
    showPanel("stations");
    type(run->find("stationsFilter"), QString());
    const auto before = model->library().stations;
    click(run->find("stationsAdd"));
    ASSERT_TRUE(pumpUntil([&] { return run->find("addForm") != nullptr; }));
    QQuickItem* link = run->find("addLink");
    const auto linkFocused = [&] { return QmlKit::child(link, "fieldInput")->hasActiveFocus(); };
    QQuickItem* problem = run->find("addLinkProblem");
    ASSERT_NE(problem, nullptr);
    EXPECT_FALSE(problem->isVisible());

    const struct {
        const char* what;
        QString link;
        const char* key;
    } refused[] = {
        {"words", QStringLiteral("hello world"), "stations.linkScheme"},
        {"no scheme", QStringLiteral("127.0.0.1:9/live"), "stations.linkScheme"},
        {"another scheme", QStringLiteral("rtmp://127.0.0.1:9/live"), "stations.linkScheme"},
        {"a line break inside", QStringLiteral("http://127.0.0.1:9/a\r\nIcy-MetaData: 1"),
         "stations.linkControl"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        paste(link, c.link);
        ASSERT_EQ(QmlKit::child(link, "fieldInput")->property("text").toString(), c.link);
        EXPECT_FALSE(problem->isVisible());
        pressReturn();
        EXPECT_TRUE(problem->isVisible());
        EXPECT_EQ(problem->property("text").toString(), qtTrId(c.key));
        EXPECT_NE(run->find("addForm"), nullptr) << "the form stays open";
        EXPECT_TRUE(linkFocused());
        EXPECT_EQ(model->library().stations, before);
    }
    settle();
    run->grab("deckrun-add-form-refused.png", "sidePanel");
    click(run->find("addConfirm")); // the button refuses alike
    EXPECT_NE(run->find("addForm"), nullptr);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(model->library().stations, before);

    // Typing mends it: the word goes, and a link with a scheme is taken.
    type(link, QStringLiteral("http://127.0.0.1:9/late"));
    EXPECT_FALSE(problem->isVisible());
    paste(run->find("addName"), QStringLiteral("Late\nNight\r\n"));
    pressReturn();
    EXPECT_TRUE(pumpUntil([&] { return run->find("addForm") == nullptr; }));
    ASSERT_EQ(model->library().stations.size(), before.size() + 1);
    EXPECT_EQ(model->library().stations.back().url, "http://127.0.0.1:9/late");
    EXPECT_EQ(model->library().stations.back().name, "Late Night");
    model->removeFromLibrary(model->library().stations.back());
}

TEST_F(DeckRun, PicturesOfEveryPanel) {
    start();
    showPanel("stations");
    type(run->find("stationsFilter"), QString());
    model->toggleFavorite(model->library().stations.front());
    settle();
    run->grab("deckrun-stations-list.png", "sidePanel");
    // The list and the grid cross-fade: the list goes once the grid is all there.
    const auto listGone = [&] { return !run->find("stationsList")->isVisible(); };
    ui->setStationGrid(true);
    ASSERT_TRUE(pumpUntil(listGone));
    run->grab("deckrun-stations-grid.png", "sidePanel");
    ui->setStationGrid(false);

    showPanel("discover");
    ASSERT_TRUE(pumpUntil([&] { return !model->browseLoading() && !model->browseResults().empty(); }));
    EXPECT_TRUE(pumpUntil([&] { return run->find("discoverResults")->isVisible(); }));
    EXPECT_TRUE(pumpUntil([&] { return run->find("genre_Jazz") != nullptr; })) << "the directory's genres";
    settle();
    run->grab("deckrun-discover.png", "sidePanel");
    ASSERT_TRUE(pumpUntil([&] { return model->countries().size() == 2; }));
    click(run->find("countryMenuButton"));
    ASSERT_TRUE(pumpUntil([&] { return run->find("country_AT") != nullptr; }));
    QObject* countries = run->find("country_AT")->property("menu").value<QObject*>();
    ASSERT_NE(countries, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return countries->property("opened").toBool(); }));
    run->grab("deckrun-discover-countries.png", "sidePanel");
    click(run->find("country_AT"));
    ASSERT_TRUE(pumpUntil([&] { return !model->browseLoading(); }));
    EXPECT_EQ(model->browseScopeValue().value("kind").toString(), QStringLiteral("country"));
    EXPECT_EQ(text("countryLabel"), QStringLiteral("Austria"));

    showPanel("favorites");
    run->grab("deckrun-favourites.png", "sidePanel");

    model->play(Station(model->library().stations.front()));
    ASSERT_TRUE(waitForState("playing"));
    ASSERT_TRUE(pumpUntil([&] { return !model->songLog().empty(); }));
    // The tile on air: its level glyph and the spectrum edge.
    showPanel("stations");
    ui->setStationGrid(true);
    EXPECT_TRUE(pumpUntil([&] { return run->find("tileEqualizer") != nullptr; }));
    ASSERT_TRUE(pumpUntil(listGone));
    run->grab("deckrun-stations-grid-playing.png", "sidePanel");
    ui->setStationGrid(false);
    showPanel("history");
    click(run->find("historyTab_played"));
    settle();
    run->grab("deckrun-history-played.png", "sidePanel");
    click(run->find("historyTab_songs"));
    EXPECT_TRUE(pumpUntil([&] { return run->find("songRow0") != nullptr; }));
    settle();
    run->grab("deckrun-history-songs.png", "sidePanel");
    const auto database = model->music()->database();
    ASSERT_TRUE(database);
    database->markHeard("Local Artist", "Evening Tone", "Local Test FM");
    model->music()->bumpDatabaseRevision();
    click(run->find("historyTab_heard"));
    ASSERT_TRUE(pumpUntil([&] { return run->find("heardRow0") != nullptr; }));
    settle();
    run->grab("deckrun-history-heard.png", "sidePanel");
    run->grab("deckrun-deck.png", "deckSlot");

    // At the window's narrowest the deck's second row still fits: the volume slider ends
    // inside the deck's padding. The display resizes the window when it gets to it.
    const QSize size = run->window->size();
    const QSize narrowest = run->window->minimumSize();
    run->window->resize(narrowest);
    ASSERT_TRUE(pumpUntil([&] { return run->window->size() == narrowest; })) << run->window->width();
    settle();
    QQuickItem* deck = run->find("deckSlot");
    QQuickItem* volume = run->find("deckVolume");
    run->grab("deckrun-deck-narrow.png", "deckSlot");
    const double volumeEnd = volume->mapToItem(deck, QPointF(volume->width(), 0)).x();
    EXPECT_LE(volumeEnd, deck->width() - 20 + 0.5) << deck->width();
    EXPECT_GE(volume->width(), 64);
    run->window->resize(size);
    EXPECT_TRUE(pumpUntil([&] { return run->window->size() == size; }));
    model->stop();
    ASSERT_TRUE(waitForState("stopped"));
    showPanel("stations");
}

// While nothing in it moves, the side panel is drawn from one cached picture. That picture
// follows every change inside the panel: after each click on a history tab the window shows the
// tab chosen, not the one before (the software scene graph kept showing the Songs tab, its row
// and its count after a click on Heard). A tab's rows go as their list hides, the Heard tab
// goes with its loader, and each chip shows whether it is chosen.
TEST_F(DeckRun, TheStillSidePanelShowsEachHistoryTabAsItIsChosen) {
    start();
    if (model->songLog().empty()) { // the run is this test alone
        model->play(Station(model->library().stations.front()));
        ASSERT_TRUE(waitForState("playing")) << model->failureText().toStdString();
        ASSERT_TRUE(pumpUntil([&] { return !model->songLog().empty(); }));
    }
    // Nothing plays: nothing in the panel moves, so it rests on its picture.
    model->stop();
    ASSERT_TRUE(waitForState("stopped"));
    showPanel("history");
    QQuickItem* panel = run->find("sidePanel");
    ASSERT_NE(panel, nullptr);
    const auto fromItsPicture = [&] {
        return panel->property("still").toBool() &&
               panel->property("layer").value<QObject*>()->property("enabled").toBool();
    };
    int differing = -1;
    // The window's picture of the panel is kept, and beside it the panel drawn afresh where the
    // two differ.
    const auto showsAsDrawn = [&](const std::string& tab) {
        const QImage shown = run->grab(("deckrun-still-history-" + tab + ".png").c_str(), "sidePanel");
        const QImage drawn = drawnAfresh(panel);
        differing = differingCells(shown, drawn);
        if (differing != 0)
            drawn.save(QString::fromStdString(
                (run->artefacts / ("deckrun-still-history-" + tab + "-drawn.png")).string()));
        return differing == 0;
    };
    const auto chosen = [&](const char* tab) -> bool {
        if (std::string(tab) == "songs")
            return run->find("songRow0") != nullptr;
        const auto shows = [&](const char* name) {
            QQuickItem* item = run->find(name);
            return item != nullptr && item->isVisible();
        };
        if (std::string(tab) == "played")
            return shows("historyStations") || shows("historyEmpty");
        return run->find("heardRow0") != nullptr || shows("heardEmpty");
    };

    for (const char* tab : {"songs", "heard", "played", "songs"}) {
        SCOPED_TRACE(tab);
        click(run->find(std::string("historyTab_") + tab));
        ASSERT_TRUE(pumpUntil([&] { return chosen(tab); }));
        ASSERT_TRUE(pumpUntil(fromItsPicture)) << "the panel rests";
        settle();
        ASSERT_TRUE(pumpUntil([&] { return showsAsDrawn(tab); }))
            << differing << " cells of the panel show something else";
    }
}
