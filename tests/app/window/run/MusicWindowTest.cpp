// The music module and the station list in the main window, clicked as a user clicks them: a
// playlist page's rows play and show their tracks' covers, a double click plays as one click
// does, a click on a row's stars after a turn of the wheel rates that row, and in a narrow
// window the music header keeps its parts apart, the track rows their titles readable and the
// detail pages their actions on the page; the wheel scrolls the open drop-down of a sheet.
#include "MprisDesktop.hpp"
#include "WindowRunKit.hpp"
#include "ZazidEvoz/platform/FileURL.hpp"
#include "kit/FrameDriver.hpp"
#include "shell/ShellCommands.hpp"
#include "stage/StageClock.hpp"
#include "state/MusicUI.hpp"
#include "support/StagedCopy.hpp"
#include "support/StreamServer.hpp"

#include <QWheelEvent>
#include <limits>

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;

namespace {

class MusicWindow : public WindowRun {
protected:
    void stopPlayback() {
        model->stop();
        ASSERT_TRUE(pumpUntil([&] { return model->stateName() == QLatin1String("stopped"); }));
    }

    // The window at `width` as on a desktop that narrow (its minimum follows the desktop).
    void setWindowWidth(int width) {
        window().setMinimumWidth(std::min(designedMinimum, width));
        window().resize(width, window().height());
        ASSERT_TRUE(pumpUntil([&] { return window().contentItem()->width() == width; }));
        waitForLayout();
    }

    // Whether every cover on screen that has a picture file shows it.
    bool coversShown() const {
        bool shown = true;
        const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (item->metaObject()->indexOfProperty("showsPicture") >= 0 &&
                !item->property("file").toString().isEmpty() && !item->property("showsPicture").toBool())
                shown = false;
            for (QQuickItem* child : item->childItems())
                visit(child);
        };
        visit(window().contentItem());
        return shown;
    }

    const int designedMinimum = 1240;

    // What a row plays: its station's address, or its track's file.
    static std::string rowURL(const QQuickItem& row) {
        const QVariant station = row.property("station");
        if (station.isValid())
            return station.toMap().value(QStringLiteral("url")).toString().toStdString();
        return ZazidEvoz::platform::fileURLFromPath(row.property("path").toString().toStdString());
    }

    // A playlist page whose second entry's file went out of the library: that entry is marked
    // as missing, the other is not; the picture is saved as `picture`. The file comes back after.
    void expectMissingEntryMarked(const char* picture) {
        show("music");
        auto& music = *model->music();
        const auto playlist =
            music.createPlaylist("Gone Astray", {trackStation("Low Tide"), trackStation("Pulse")});
        const auto file = run->folders.library / "Pulse.mp3";
        const auto away = ZazidEvoz::testkit::makeTemporaryFolder("away") / "Pulse.mp3";
        fs::rename(file, away);
        ui->music()->open(MusicUI::Route::playlist(playlist.id));

        QQuickItem* gone = shown("playlistItem1");
        QQuickItem* kept = shown("playlistItem0");
        ASSERT_TRUE(gone && kept);
        auto markOf = [](QQuickItem* row) { return QmlKit::child(row, "playlistItemMissing"); };
        ASSERT_TRUE(pumpUntil([&] { return markOf(gone) && markOf(gone)->isVisible(); }));
        EXPECT_EQ(QmlKit::child(gone, "rowDetail")->property("text").toString(),
                  QStringLiteral("File not found"));
        ASSERT_NE(markOf(kept), nullptr);
        EXPECT_FALSE(markOf(kept)->isVisible());
        EXPECT_NE(QmlKit::child(kept, "rowDetail")->property("text").toString(),
                  QStringLiteral("File not found"));
        ASSERT_TRUE(pumpUntil([&] { return run->find("browserPage")->opacity() == 1 && coversShown(); }));
        run->grab(picture);

        // Back in its place, the entry is whole again.
        fs::rename(away, file);
        EXPECT_TRUE(pumpUntil([&] { return !markOf(gone)->isVisible(); }));
        ui->music()->close();
        music.deletePlaylist(music.playlists().back());
    }

    // `notches` turns of the mouse wheel at `at` (negative: towards the user, down a list), as a
    // wheel sends them: 120 eighths of a degree each, a few milliseconds apart.
    void turnWheel(QPointF at, int notches) {
        for (int turned = 0; turned < std::abs(notches); ++turned) {
            QTest::lastMouseTimestamp += 16;
            QWheelEvent wheel(at, window().mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            wheel.setTimestamp(QTest::lastMouseTimestamp);
            QCoreApplication::sendEvent(&window(), &wheel);
        }
    }

    // The states the model announces while `url` is its current item, from now on. The
    // library's tracks last two seconds: on a busy machine one may play to its end, and the
    // queue move on, before the test looks again, so a test asks what the model went through.
    class StatesOf {
    public:
        StatesOf(AppModel& model, std::string url) : model_(model), url_(std::move(url)) {
            note();
            QObject::connect(&model_, &AppModel::stateChanged, &receiver_, [this] { note(); });
            QObject::connect(&model_, &AppModel::currentChanged, &receiver_, [this] { note(); });
        }
        bool reached(const char* state) const { return seen_.contains(QLatin1String(state)); }
        bool began() const { return reached("buffering") || reached("playing") || reached("paused"); }
        std::string seen() const { return seen_.join(QLatin1Char(' ')).toStdString(); }

    private:
        void note() {
            if (!model_.current() || model_.current()->url != url_)
                return;
            const QString state = model_.stateName();
            if (seen_.isEmpty() || seen_.back() != state)
                seen_.append(state);
        }

        AppModel& model_;
        const std::string url_;
        QStringList seen_;
        QObject receiver_; // last: its connections go first
    };

    // Pauses the next play once armed, as soon as it starts and before anything is heard: the
    // library's tracks last two seconds, and a play held so cannot end under a gesture.
    class HeldStart {
    public:
        explicit HeldStart(AppModel& model) : model_(model) {
            QObject::connect(&model_, &AppModel::stateChanged, &receiver_, [this] {
                if (armed_ && model_.stateName() == QLatin1String("buffering")) {
                    armed_ = false;
                    model_.togglePlayPause();
                }
            });
        }
        void arm() { armed_ = true; }

    private:
        AppModel& model_;
        bool armed_ = false;
        QObject receiver_; // last: its connections go first
    };

    bool isCurrent(const ZazidEvoz::Station& station) const {
        return model->current() && model->current()->url == station.url;
    }

    // Opens Edit Tags from the row menu of the track of `file` in the tracks tab; the sheet's
    // pop-up once it is open, with the window active for typing.
    QObject* openTagEditor(const fs::path& file) {
        show("music");
        ui->music()->close();
        ui->music()->setTabName(QStringLiteral("tracks"));
        QQuickItem* row = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            row = QmlKit::firstBelow(window().contentItem(), [&](const QQuickItem& item) {
                return item.objectName().startsWith(QLatin1String("trackRow")) &&
                       item.property("path").toString().toStdString() == file.string() && isOnScreen(item);
            });
            return row != nullptr;
        })) << "no row of "
            << file;
        if (row == nullptr)
            return nullptr;
        click(row, {150, row->height() / 2}, Qt::RightButton);
        click("menuEditTags");
        QQuickItem* field = shown("tagTitle");
        EXPECT_NE(field, nullptr) << "the tag editor opens";
        while (field != nullptr && !isA(*field, "QQuickPopupItem"))
            field = field->parentItem();
        if (field == nullptr)
            return nullptr;
        QObject* sheet = field->parent(); // the sheet's pop-up
        EXPECT_EQ(sheet->objectName(), QStringLiteral("tagEditorSheet"));
        EXPECT_TRUE(pumpUntil([&] { return sheet->property("opened").toBool(); }));
        window().requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window(), hangGuardMilliseconds));
        return sheet;
    }

    // Clicks into the text field, selects what it holds and types `text` over it.
    void retype(QQuickItem* field, const QString& text) {
        click(field);
        QTest::keyClick(&window(), Qt::Key_A, Qt::ControlModifier);
        typeText(text);
    }
};

// A folder of tracks a test adds to the window's library. As the test ends it goes, and the
// library, the browser's search and the smart-playlist editor are as they were for the tests
// after.
struct AddedFolder {
    fs::path folder;
    MusicModel& music;
    MusicUI& ui;
    std::size_t tracks; // the library's before the folder came
    ~AddedFolder() {
        ui.setSearchText(QString());
        if (ui.smartDraft().has_value())
            ui.setSmartDraft(std::nullopt);
        fs::remove_all(folder);
        EXPECT_TRUE(pumpUntil([&] { return music.tracks().size() == tracks; }));
    }
};

} // namespace

TEST_F(MusicWindow, APlaylistRowPlaysThePlaylistFromItAndShowsItsTracksCover) {
    start();
    show("music");
    auto& music = *model->music();
    const std::vector<ZazidEvoz::Station> items = {trackStation("Neon Rain"), trackStation("Night Bus"),
                                                   trackStation("Velvet Steps")};
    const auto playlist = music.createPlaylist("Road Trip", items);
    ui->music()->open(MusicUI::Route::playlist(playlist.id));

    const StatesOf first(*model, items[0].url);
    const StatesOf second(*model, items[1].url);
    click(shown("playlistItem1"), {200, 20});
    ASSERT_TRUE(pumpUntil([&] { return second.reached("playing"); })) << second.seen();
    EXPECT_FALSE(first.began()) << "the playlist plays from the row clicked";
    ASSERT_EQ(music.queue().size(), 3u);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(music.queue()[i].url, items[i].url) << i;
    // The tracks with a cover show it; the one without keeps its placeholder.
    for (int row : {0, 2}) {
        QQuickItem* item = shown("playlistItem" + std::to_string(row));
        ASSERT_NE(item, nullptr);
        QQuickItem* cover = QmlKit::child(item, "trackArtworkCover");
        ASSERT_NE(cover, nullptr) << row;
        EXPECT_TRUE(pumpUntil([&] { return cover->property("showsPicture").toBool(); })) << row;
    }
    QQuickItem* bare = QmlKit::child(shown("playlistItem1"), "trackArtworkCover");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->property("file").toString().isEmpty());
    run->grab("windowrun-playlist-page.png");

    stopPlayback();
    ui->music()->close();
    music.deletePlaylist(music.playlists().back());
}

// A double click acts as its first click: the item plays and is not paused by the second.
TEST_F(MusicWindow, ADoubleClickOnARowPlaysItAndLeavesItPlaying) {
    start();
    ZazidEvoz::testkit::StreamServer radio;
    radio.addStream("/tone", toneStation("Local Tone", 2));
    radio.start();
    model->addStation(QStringLiteral("Local Tone"), QString::fromStdString(radio.url("/tone")), QString());
    model->moveStations(std::vector<int>{static_cast<int>(model->library().stations.size()) - 1},
                        0); // in sight
    auto& music = *model->music();
    const auto playlist = music.createPlaylist("Doubles", {trackStation("Low Tide")});

    struct Case {
        const char* name;
        std::function<QQuickItem*()> open;
    };
    const std::string stationURL = radio.url("/tone");
    const Case cases[] = {
        {"track row",
         [&] {
             show("music");
             ui->music()->close();
             ui->music()->setTabName(QStringLiteral("tracks"));
             return shown("trackRow2");
         }},
        {"playlist row",
         [&] {
             show("music");
             ui->music()->open(MusicUI::Route::playlist(playlist.id));
             return shown("playlistItem0");
         }},
        {"station row",
         [&] {
             ui->setStationGrid(false);
             show("stations");
             return shown("stationRow_" + stationURL);
         }},
        {"station tile",
         [&] {
             ui->setStationGrid(true);
             show("stations");
             return shown("stationTile_" + stationURL);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stopPlayback();
        QQuickItem* row = c.open();
        ASSERT_NE(row, nullptr);
        const StatesOf states(*model, rowURL(*row));
        doubleClick(row, {row->width() / 3, row->height() / 2}, [&] { return states.began(); });
        ASSERT_TRUE(pumpUntil([&] { return states.reached("playing") || states.reached("paused"); }))
            << states.seen();
        EXPECT_FALSE(states.reached("paused")) << states.seen();
    }
    stopPlayback();
    ui->setStationGrid(false);
    ui->music()->close();
    music.deletePlaylist(music.playlists().back());
}

// Behind the music browser the stage rests while nothing plays: it holds its picture and asks
// the window for no frames (the window still draws those of the deck's play ring), the stage
// with the browser is drawn from one picture, and it moves again as soon as a track plays or
// the stage shows.
TEST_F(MusicWindow, TheStageUnderTheBrowserRestsUntilSomethingPlaysOrItShows) {
    start();
    stopPlayback();
    show("music");
    ui->music()->close();
    QQuickItem* canvas = shown("stageCanvas");
    QQuickItem* screen = shown("stageScreen");
    ASSERT_TRUE(canvas && screen);
    auto drawnFromOnePicture = [&] {
        auto* layer = screen->property("layer").value<QObject*>();
        return screen->property("still").toBool() && layer->property("enabled").toBool();
    };
    auto* clock = canvas->property("clock").value<StageClock*>();
    FrameDriver* driver = FrameDriver::of(&window());
    ASSERT_TRUE(clock && driver);
    // The stage rests when it takes no part in the window's advances: over several of them (or
    // while the whole window rests, under reduced motion) it does not move.
    auto rests = [&] {
        if (!pumpUntil([&] { return !clock->active(); }))
            return false;
        const int rested = clock->frame();
        const int advances = driver->advances();
        pumpUntil([&] { return !driver->ticking() || driver->advances() > advances + 5; });
        return clock->frame() == rested && pumpUntil(drawnFromOnePicture);
    };
    auto moves = [&] {
        const int from = clock->frame();
        return pumpUntil([&] { return clock->frame() > from + 3; }) && !drawnFromOnePicture();
    };

    EXPECT_TRUE(rests()) << "the idle window with the browser shown";
    ZazidEvoz::testkit::StreamServer radio;
    radio.addStream("/tone", toneStation());
    radio.start();
    model->playLink(radio.url("/tone"));
    ASSERT_TRUE(pumpUntil([&] { return model->stateName() == QLatin1String("playing"); }));
    EXPECT_TRUE(moves()) << "something plays";
    model->togglePlayPause();
    ASSERT_TRUE(pumpUntil([&] { return model->stateName() == QLatin1String("paused"); }));
    EXPECT_TRUE(rests()) << "paused";
    stopPlayback();

    click("browserShowStage");
    EXPECT_TRUE(moves()) << "the stage shows";
    click("showLibraryButton");
    EXPECT_TRUE(shown("browserMain"));
    EXPECT_TRUE(rests()) << "covered again";
}

// The header's row in order, none overlapping the next, all inside the browser: at the width a
// 1024-pixel desktop leaves the window, and at the window's designed width, where the track
// count shows whole.
TEST_F(MusicWindow, TheMusicHeaderKeepsItsPartsApartInANarrowWindow) {
    start();
    show("music");
    ui->music()->close();
    const char* const parts[] = {"browserTitle",  "browserTrackCount", "browserStatus",
                                 "browserSearch", "browserManage",     "browserShowStage"};
    for (const int width : {1008, 1400}) {
        SCOPED_TRACE(width);
        setWindowWidth(width);
        QQuickItem* header = shown("browserHeader");
        ASSERT_NE(header, nullptr);
        const QRectF bounds = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
        QRectF previous;
        for (const char* name : parts) {
            QQuickItem* part = run->find(name);
            ASSERT_NE(part, nullptr) << name;
            // Where the room is short the track count gives way to the search field.
            if (width < 1240 && part->objectName() == QLatin1String("browserTrackCount") &&
                !part->isVisible())
                continue;
            EXPECT_TRUE(isOnScreen(*part)) << name;
            const QRectF rect = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
            EXPECT_GT(rect.width(), 0) << name;
            EXPECT_GE(rect.left(), previous.right()) << name << " overlaps the part before it";
            EXPECT_LE(rect.right(), bounds.right() + 0.5) << name;
            previous = rect;
        }
        if (width >= 1240) {
            QQuickItem* count = run->find("browserTrackCount");
            EXPECT_TRUE(count->isVisible());
            EXPECT_FALSE(count->property("truncated").toBool());
        }
    }
    setWindowWidth(1400);
}

// Every track row laid out in the tracks tab and on an artist page keeps its title and subtitle
// at least 140 wide at the width of a 1024-pixel desktop, its parts in order and apart, all
// inside the row; at the designed width nothing gives way.
TEST_F(MusicWindow, TrackRowsKeepTheirTitlesReadableInANarrowWindow) {
    start();
    show("music");
    const char* const parts[] = {"rowCover", "rowTitle", "genreBadge", "rowStars", "rowDuration", "rowMenu"};
    const auto checkRows = [&](int width) {
        QQuickItem* view = shown("trackListView");
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return view->property("count").toInt() > 0; }));
        waitForLayout();
        auto* content = view->property("contentItem").value<QQuickItem*>();
        int laidOut = 0;
        for (QQuickItem* row : content->childItems()) {
            if (!row->objectName().startsWith(QLatin1String("trackRow")) || !isOnScreen(*row))
                continue;
            SCOPED_TRACE(row->property("title").toString().toStdString());
            ++laidOut;
            double previousRight = 0;
            for (const char* name : parts) {
                QQuickItem* part = QmlKit::child(row, name);
                ASSERT_NE(part, nullptr) << name;
                if (!part->isVisible()) {
                    // Only where the room is short, or the badge of a row without a genre.
                    const bool noGenre =
                        qstrcmp(name, "genreBadge") == 0 && row->property("genre").toString().isEmpty();
                    EXPECT_TRUE(noGenre || width < 1240) << name << " gave way at the designed width";
                    continue;
                }
                const QRectF rect = part->mapRectToItem(row, QRectF(0, 0, part->width(), part->height()));
                EXPECT_GE(rect.left(), previousRight) << name << " overlaps the part before it";
                EXPECT_LE(rect.right(), row->width()) << name;
                previousRight = rect.right();
            }
            const QQuickItem* subtitle = QmlKit::child(row, "rowSubtitle");
            EXPECT_GE(QmlKit::child(row, "rowTitle")->width(), 140);
            EXPECT_GE(subtitle->width(), 140);
        }
        EXPECT_GE(laidOut, std::min(view->property("count").toInt(), 4));
    };
    for (const int width : {1008, 1400}) {
        SCOPED_TRACE(width);
        setWindowWidth(width);
        ui->music()->close();
        ui->music()->setTabName(QStringLiteral("tracks"));
        checkRows(width);
        ui->music()->open(MusicUI::Route::artist("Nova Lane"));
        ASSERT_TRUE(pumpUntil([&] { return !run->find("browserMain")->isVisible(); }));
        checkRows(width);
        ui->music()->close();
    }
    setWindowWidth(1400);
}

// The action row of every kind of detail page lies inside the page, clear of the cover, the
// title and summary, and the list under the hero: beside the cover at the designed width, under
// it at the width of a 1024-pixel desktop.
TEST_F(MusicWindow, DetailPagesKeepTheirActionsOnThePage) {
    start();
    show("music");
    auto& music = *model->music();
    const auto playlist =
        music.createPlaylist("Evening", {trackStation("Neon Rain"), trackStation("Low Tide")});
    const auto smart = music.smartPlaylists().front().id;
    const MusicUI::Route routes[] = {MusicUI::Route::playlist(playlist.id), MusicUI::Route::smart(smart),
                                     MusicUI::Route::genre("Folk"),
                                     MusicUI::Route::album("Midnight Circuits")};
    const auto rectOf = [](const QQuickItem& item) {
        return item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    };
    for (const int width : {1008, 1400}) {
        SCOPED_TRACE(width);
        setWindowWidth(width);
        for (const auto& route : routes) {
            SCOPED_TRACE(std::string(rawValue(route.kind())) + " " + route.name());
            ui->music()->open(route);
            QQuickItem* page = run->find("browserPage");
            ASSERT_TRUE(
                pumpUntil([&] { return !run->find("browserMain")->isVisible() && page->opacity() == 1; }));
            QQuickItem* actions = shown("heroActions");
            ASSERT_NE(actions, nullptr);
            const QRectF bounds = rectOf(*page).adjusted(24, 0, -24, 0);
            const QRectF cover = rectOf(*shown("heroArt"));
            const QRectF summary = rectOf(*shown("heroSummary"));
            for (QQuickItem* control : actions->childItems()) {
                if (!control->isVisible())
                    continue;
                SCOPED_TRACE(control->objectName().toStdString());
                const QRectF rect = rectOf(*control);
                EXPECT_TRUE(bounds.contains(rect)) << "outside the page";
                EXPECT_FALSE(rect.intersects(cover)) << "over the cover";
                EXPECT_GE(rect.top(), summary.bottom()) << "over the summary";
                EXPECT_TRUE(width < 1240 || !control->property("compact").toBool()) << "titles shown";
            }
            QQuickItem* list =
                shown(route.kind() == MusicUI::Route::Kind::playlist ? "playlistItems" : "detailTracks");
            ASSERT_NE(list, nullptr);
            EXPECT_GE(rectOf(*list).top(), rectOf(*actions).bottom()) << "over the list";
            EXPECT_TRUE(width < 1240 || rectOf(*actions).left() > cover.right()) << "beside the cover";
            ui->music()->close();
        }
    }
    setWindowWidth(1400);
    music.deletePlaylist(music.playlists().back());
}

// A page's title of one word too long for its line at the width of a 1024-pixel desktop
// shrinks to fit (down to 0.6 of its size) rather than breaking inside the word.
TEST_F(MusicWindow, AOneWordPageTitleShrinksRatherThanBreaks) {
    start();
    show("music");
    setWindowWidth(1008);
    ui->music()->open(MusicUI::Route::genre("Synthwave"));
    QQuickItem* title = shown("heroTitle");
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return title->property("text").toString() == QLatin1String("Synthwave"); }));
    EXPECT_EQ(title->property("lineCount").toInt(), 1);
    EXPECT_FALSE(title->property("truncated").toBool());
    EXPECT_LE(title->property("contentWidth").toDouble(), title->width());

    // One too long even at that size is cut on its line.
    auto& music = *model->music();
    const auto playlist = music.createPlaylist("Supercalifragilisticexpialidocious", {trackStation("Pulse")});
    ui->music()->open(MusicUI::Route::playlist(playlist.id));
    ASSERT_TRUE(
        pumpUntil([&] { return title->property("text").toString().startsWith(QLatin1String("Super")); }));
    EXPECT_EQ(title->property("lineCount").toInt(), 1);
    EXPECT_TRUE(title->property("truncated").toBool());
    EXPECT_LE(title->property("contentWidth").toDouble(), title->width());
    ui->music()->close();
    music.deletePlaylist(music.playlists().back());
    setWindowWidth(1400);
}

// The deck under the stage keeps every control whole inside the stage's column, none over
// the next, however narrow the column: at the width of a 1024-pixel desktop with the side panel
// and the wide rail the column is some 400 wide, and the deck's lower row takes a second line.
TEST_F(MusicWindow, TheDeckKeepsEveryControlInsideTheStagesColumn) {
    start();
    show("music");
    const auto track = trackStation("Neon Rain");
    const StatesOf states(*model, track.url);
    model->play(track);
    ASSERT_TRUE(pumpUntil([&] { return states.reached("playing"); })) << states.seen();
    const char* const rows[][7] = {
        {"deckArtwork", "deckTitle", "deckClock", "deckFavorite"},
        {"deckPrevious", "deckPlayPause", "deckNext", "deckStop", "deckRecord", "deckQueue"},
        {"deckMeters", "deckMute", "deckVolume"},
    };
    const auto rectOf = [](const QQuickItem& item) {
        return item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    };
    for (const bool railCollapsed : {false, true}) {
        ui->setRailCollapsed(railCollapsed);
        for (const int width : {1008, 1240, 1400}) {
            SCOPED_TRACE(fmt::format("{} wide, rail {}", width, railCollapsed ? "collapsed" : "expanded"));
            setWindowWidth(width);
            QQuickItem* column = run->find("stageColumn");
            // The side panel is 430 wide, the rail 176 or 68: the column once they have settled.
            ASSERT_TRUE(
                pumpUntil([&] { return column->width() == width - 430 - (railCollapsed ? 68 : 176); }));
            const QRectF bounds = rectOf(*column);
            for (const auto& row : rows) {
                QRectF previous;
                for (const char* name : row) {
                    if (name == nullptr)
                        break;
                    SCOPED_TRACE(name);
                    QQuickItem* control = shown(name);
                    ASSERT_NE(control, nullptr);
                    const QRectF rect = rectOf(*control);
                    EXPECT_TRUE(bounds.contains(rect)) << "outside the column";
                    EXPECT_GE(rect.width(), 6);
                    if (!previous.isNull() && rect.top() < previous.bottom()) {
                        EXPECT_GE(rect.left(), previous.right()) << "over the control before it";
                    }
                    previous = rect;
                }
            }
            EXPECT_GE(rectOf(*shown("deckVolume")).width(), 64);
            EXPECT_GE(rectOf(*shown("deckMeters")).width(), 70);
            run->grab(fmt::format("windowrun-{}-{}-deck.png", width, railCollapsed ? "collapsed" : "expanded")
                          .c_str(),
                      "stageColumn");
        }
    }
    ui->setRailCollapsed(false);
    setWindowWidth(1400);
    stopPlayback();
}

// The keys and the deck's buttons at the ends of a queue of library tracks: Previous (Ctrl+Left,
// the deck's button) on the first entry starts that entry again, Next (Ctrl+Right, the deck's
// button) on the last stops, as the last entry does when it ends. None of them starts the
// history's track that a step out of the queue would reach.
TEST_F(MusicWindow, AtTheEndsOfTheQueueTheKeysAndTheDeckStayInTheQueue) {
    start();
    show("music");
    // The program's keys, as its entry installs them.
    KeyFilter keys;
    qApp->installEventFilter(&keys);
    window().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), hangGuardMilliseconds));
    auto& music = *model->music();
    const auto stray = trackStation("Night Bus");
    model->clearHistory();
    const StatesOf strayStates(*model, stray.url);
    model->play(stray);
    ASSERT_TRUE(pumpUntil([&] { return strayStates.reached("playing"); })) << strayStates.seen();
    stopPlayback();
    std::vector<ZazidEvoz::Station> album;
    for (const auto& track : music.albumTracks("Midnight Circuits"))
        album.push_back(track.asStation());
    ASSERT_EQ(album.size(), 2u);
    const auto plays = [&](const ZazidEvoz::Station& station) {
        const auto track = music.track(station.url);
        return track ? track->playCount : -1;
    };
    HeldStart held(*model);
    const auto heldAt = [&](int index) {
        stopPlayback();
        held.arm();
        music.playNow(album, index);
        ASSERT_TRUE(pumpUntil([&] {
            return isCurrent(album[static_cast<std::size_t>(index)]) &&
                   model->stateName() == QLatin1String("paused");
        })) << model->stateName().toStdString();
    };

    struct Gesture {
        const char* name;
        std::function<void()> press;
    };
    const Gesture previous[] = {
        {"Ctrl+Left", [&] { QTest::keyClick(&window(), Qt::Key_Left, Qt::ControlModifier); }},
        {"the deck's Previous", [&] { click("deckPrevious"); }},
    };
    for (const auto& gesture : previous) {
        SCOPED_TRACE(gesture.name);
        heldAt(0);
        const auto before = plays(album[0]);
        gesture.press();
        ASSERT_TRUE(pumpUntil([&] { return plays(album[0]) > before || isCurrent(stray); }))
            << model->stateName().toStdString();
        EXPECT_FALSE(isCurrent(stray)) << "the history's track started";
        EXPECT_EQ(plays(album[0]), before + 1) << "the first entry started again";
    }

    const Gesture next[] = {
        {"Ctrl+Right", [&] { QTest::keyClick(&window(), Qt::Key_Right, Qt::ControlModifier); }},
        {"the deck's Next", [&] { click("deckNext"); }},
    };
    for (const auto& gesture : next) {
        SCOPED_TRACE(gesture.name);
        heldAt(1);
        gesture.press();
        ASSERT_TRUE(pumpUntil([&] { return model->stateName() != QLatin1String("paused"); }));
        EXPECT_EQ(model->stateName().toStdString(), "stopped");
        EXPECT_TRUE(isCurrent(album[1])) << (model->current() ? model->current()->name : "nothing");
    }

    // The last entry ends by itself: playback stops there too.
    stopPlayback();
    const auto strayPlays = plays(stray);
    const auto lastPlays = plays(album[1]);
    music.playNow(album, 1);
    // The engine tells of the stop, then of the end, which ends the queue.
    ASSERT_TRUE(pumpUntil([&] {
        return plays(album[1]) > lastPlays && model->stateName() == QLatin1String("stopped") &&
               !music.queueIndex();
    })) << model->stateName().toStdString()
        << ", queue entry " << music.queueIndex().value_or(-1);
    EXPECT_TRUE(isCurrent(album[1]));
    EXPECT_EQ(plays(stray), strayPlays);
}

// After the queue's end, as Next on its last entry or the last entry's own end leave it, the
// deck's Play and Next (and Ctrl+Right) start the queue again from its first entry as the
// queue's: that row is marked, the header counts the entries after it, and at its end the
// second entry follows. Previous (Ctrl+Left) starts its last entry again, as the queue's.
TEST_F(MusicWindow, AfterTheQueuesEndPlayAndNextStartItAgainFromItsFirstEntry) {
    start();
    show("music");
    KeyFilter keys; // the program's keys, as its entry installs them
    qApp->installEventFilter(&keys);
    window().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), hangGuardMilliseconds));
    auto& music = *model->music();
    std::vector<ZazidEvoz::Station> six;
    for (const char* title : {"Neon Rain", "Afterglow", "Low Tide", "Velvet Steps", "Slow Orbit", "Pulse"})
        six.push_back(trackStation(title));
    const std::vector<ZazidEvoz::Station> two = {trackStation("Harbour Lights"), trackStation("Paper Boats")};
    QQuickItem* panel = nullptr; // the queue panel, the one with a count of what is up next
    ASSERT_TRUE(pumpUntil([&] {
        panel = QmlKit::firstBelow(window().contentItem(), [](const QQuickItem& item) {
            return item.metaObject()->indexOfProperty("upNextCount") >= 0;
        });
        return panel != nullptr;
    }));
    HeldStart held(*model);

    const auto nextByKey = [&] { QTest::keyClick(&window(), Qt::Key_Right, Qt::ControlModifier); };
    // Next on the last entry, held at its start.
    const auto skippedPastTheLast = [&](const std::vector<ZazidEvoz::Station>& queue) {
        held.arm();
        music.playNow(queue, static_cast<int>(queue.size()) - 1);
        ASSERT_TRUE(pumpUntil(
            [&] { return isCurrent(queue.back()) && model->stateName() == QLatin1String("paused"); }));
        nextByKey();
    };
    // The last entry plays to its end.
    const auto endedByItself = [&](const std::vector<ZazidEvoz::Station>& queue) {
        const StatesOf last(*model, queue.back().url);
        music.playNow(queue, static_cast<int>(queue.size()) - 1);
        ASSERT_TRUE(pumpUntil([&] { return last.began() && model->stateName() == QLatin1String("stopped"); }))
            << last.seen();
    };
    const struct Case {
        const char* name;
        const std::vector<ZazidEvoz::Station>& queue;
        std::function<void(const std::vector<ZazidEvoz::Station>&)> end;
        std::function<void()> press;
        std::size_t starts; // the entry that starts
    } cases[] = {
        {"Ctrl+Right past the last of six, then the deck's Next", six, skippedPastTheLast,
         [&] { click("deckNext"); }, 0},
        {"Ctrl+Right past the last of six, then the deck's Play", six, skippedPastTheLast,
         [&] { click("deckPlayPause"); }, 0},
        {"the last of two ended, then the deck's Play", two, endedByItself, [&] { click("deckPlayPause"); },
         0},
        {"the last of two ended, then Ctrl+Right", two, endedByItself, nextByKey, 0},
        {"the last of two ended, then Ctrl+Left", two, endedByItself,
         [&] { QTest::keyClick(&window(), Qt::Key_Left, Qt::ControlModifier); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stopPlayback();
        model->clearHistory(); // a step out of the queue would start the last entry again
        c.end(c.queue);
        // The stop comes first, then the end that ends the queue.
        ASSERT_TRUE(pumpUntil([&] {
            return model->stateName() == QLatin1String("stopped") && !music.queueIndex();
        })) << "the queue has not ended: "
            << model->stateName().toStdString() << ", entry " << music.queueIndex().value_or(-1);
        waitForLayout();
        run->grab(fmt::format("queue-ended-{}.png", &c - cases).c_str(), "modulePanel");

        held.arm();
        c.press();
        ASSERT_TRUE(pumpUntil([&] { return model->stateName() == QLatin1String("paused"); }))
            << model->stateName().toStdString();
        waitForLayout();
        run->grab(fmt::format("queue-restarted-{}.png", &c - cases).c_str(), "modulePanel");
        const auto& entry = c.queue[c.starts];
        if (!isCurrent(entry)) {
            ADD_FAILURE() << "started " << (model->current() ? model->current()->name : "nothing");
            continue;
        }
        EXPECT_EQ(music.queueIndex(), std::optional<int>(static_cast<int>(c.starts)));
        QQuickItem* row = shown("queueRow" + std::to_string(c.starts));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->property("current").toBool()) << "its row is marked";
        EXPECT_EQ(panel->property("detail").toString().toStdString(),
                  fmt::format("{} up next", c.queue.size() - c.starts - 1));
        if (c.starts + 1 < c.queue.size()) {
            const StatesOf following(*model, c.queue[c.starts + 1].url);
            model->togglePlayPause();
            EXPECT_TRUE(pumpUntil([&] { return following.began(); })) << "the queue goes on";
        }
    }
    stopPlayback();
}

// On the software scene graph the covers' textures go with the window as they do on OpenGL:
// the leak check at the end of the process (ctest runs each test in a process of its own)
// finds none of them.
TEST_F(MusicWindow, OnTheSoftwareSceneGraphTheCoversGoWithTheWindow) {
    LibraryWindow::graphicsApi = QSGRendererInterface::Software;
    start();
    if (window().rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        GTEST_SKIP() << "an earlier test of this process made the window on OpenGL";
    show("music");
    ui->music()->close();
    for (const char* tab : {"albums", "tracks"}) {
        ui->music()->setTabName(QLatin1String(tab));
        ASSERT_TRUE(pumpUntil([&] {
            return run->find("browserContent")->property("showing").toString() == QLatin1String(tab);
        }));
        ASSERT_TRUE(pumpUntil([&] { return coversShown(); })) << tab;
    }
    ui->music()->open(MusicUI::Route::album("Midnight Circuits"));
    QQuickItem* cover = shown("heroCover");
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return cover->property("showsPicture").toBool(); }));
    ui->music()->close();
}

TEST_F(MusicWindow, APlaylistEntryWhoseFileIsGoneIsMarkedOnItsPage) {
    start();
    expectMissingEntryMarked("windowrun-playlist-missing-entry.png");
}

TEST_F(MusicWindow, OnTheSoftwareSceneGraphAPlaylistEntryWhoseFileIsGoneIsMarked) {
    LibraryWindow::graphicsApi = QSGRendererInterface::Software;
    start();
    if (window().rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        GTEST_SKIP() << "an earlier test of this process made the window on OpenGL";
    expectMissingEntryMarked("windowrun-software-playlist-missing-entry.png");
}

// Pictures of the music module's tabs and a playlist page, and of the station grid, at the
// width of a 1024-pixel desktop and at the designed width.
TEST_F(MusicWindow, PicturesOfTheMusicModuleAndTheStationGrid) {
    start();
    auto& music = *model->music();
    const auto playlist =
        music.createPlaylist("Evening", {trackStation("Neon Rain"), trackStation("Low Tide"),
                                         trackStation("Morning Static"), trackStation("Pulse")});
    for (const int width : {1008, 1400}) {
        SCOPED_TRACE(width);
        setWindowWidth(width);
        show("music");
        ui->music()->close();
        for (const char* tab : {"albums", "tracks", "genres", "artists", "playlists"}) {
            ui->music()->setTabName(QLatin1String(tab));
            ASSERT_TRUE(pumpUntil([&] {
                QQuickItem* content = run->find("browserContent");
                return content->property("showing").toString() == QLatin1String(tab) &&
                       content->opacity() == 1 && coversShown();
            }));
            run->grab(fmt::format("windowrun-{}-music-{}.png", width, tab).c_str());
        }
        ui->music()->open(MusicUI::Route::playlist(playlist.id));
        ASSERT_NE(shown("playlistItem3"), nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            return !run->find("browserMain")->isVisible() && run->find("browserPage")->opacity() == 1 &&
                   coversShown();
        }));
        run->grab(fmt::format("windowrun-{}-music-playlist.png", width).c_str());
        ui->music()->close();

        ui->setStationGrid(true);
        show("stations");
        ASSERT_NE(shown("stationsGrid"), nullptr);
        run->grab(fmt::format("windowrun-{}-stations-grid.png", width).c_str());
        ui->setStationGrid(false);
    }
    setWindowWidth(1400);
    music.deletePlaylist(music.playlists().back());
}

// Edit Tags on a file whose folder takes no new file: the refusal comes while the file is
// written, after Save. The toast says why and the sheet stays open with what was typed; once the
// folder takes files again, Save writes it and the sheet closes.
TEST_F(MusicWindow, ASaveRefusedWhileWritingKeepsTheSheetAndTheTyping) {
    // Root would write into a read-only folder all the same.
    ZINTRA_NEEDS_STAGE(ZazidEvoz::testkit::Stage::permissionsBind);
    start();
    auto& music = *model->music();
    const fs::path locked = run->folders.library / "Locked";
    fs::create_directories(locked);
    const fs::path file = locked / "Aardvark Hymn.mp3";
    fs::copy_file(songFile({"Aardvark Hymn", "Juniper", "", "Indie", ""}), file);
    const auto stored = [&]() -> std::optional<ZazidEvoz::Track> {
        return music.track(ZazidEvoz::platform::fileURLFromPath(file.string()));
    };
    ASSERT_TRUE(pumpUntil([&] { return stored().has_value(); })) << "the watcher finds the file";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const struct Unlock {
        fs::path folder;
        ~Unlock() { fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add); }
    } unlock{locked};
    std::vector<Toast> errors;
    const QMetaObject::Connection toasts = QObject::connect(model, &AppModel::toastChanged, [&] {
        if (model->toast() && model->toast()->style == Toast::Style::error)
            errors.push_back(*model->toast());
    });

    QObject* sheet = openTagEditor(file);
    ASSERT_TRUE(sheet != nullptr && !HasFailure());
    QQuickItem* genre = shown("tagGenre");
    retype(genre, QStringLiteral("Chillout"));
    ASSERT_EQ(genre->property("text").toString(), QStringLiteral("Chillout"));

    click("tagSave");
    ASSERT_TRUE(pumpUntil([&] { return !errors.empty() && music.busyTracks().empty(); }))
        << "an error toast once the write has failed";
    EXPECT_NE(errors.front().text.find("Permission denied"), std::string::npos) << errors.front().text;
    EXPECT_TRUE(ui->music()->editing().has_value()) << "the sheet stays open";
    EXPECT_TRUE(sheet->property("opened").toBool()) << "and on screen";
    EXPECT_EQ(genre->property("text").toString(), QStringLiteral("Chillout")) << "with the typing";
    EXPECT_EQ(stored()->genre, "Indie");
    EXPECT_EQ(run->folders.store().readTrack(file, {}).genre, "Indie") << "the file is as it was";
    QQuickItem* toast = shown("toastText");
    ASSERT_NE(toast, nullptr) << "the toast shows over the sheet";
    ASSERT_NO_FATAL_FAILURE(waitForToastArrival());
    run->grab("windowrun-tag-save-refused.png");

    fs::permissions(locked, fs::perms::owner_all, fs::perm_options::add);
    click("tagSave");
    ASSERT_TRUE(pumpUntil([&] { return !ui->music()->editing().has_value(); }))
        << "the sheet closes once the file is written";
    EXPECT_EQ(stored()->genre, "Chillout") << "the library had the file's new genre when it closed";
    EXPECT_EQ(run->folders.store().readTrack(file, {}).genre, "Chillout");
    EXPECT_EQ(errors.size(), 1u);
    QObject::disconnect(toasts);
}

// Edit Tags on the track that plays, a new title and artist typed and saved with a click: its
// queue row and what the desktop reads over MPRIS show the saved tags, as the deck and the track
// list do, while the same track plays on.
TEST_F(MusicWindow, ATagEditOfThePlayingTrackReachesItsQueueRowAndTheDesktop) {
    LibraryWindow::sessionBus = true;
    start();
    if (!model->nowPlayingCenter().isPublished())
        GTEST_SKIP() << "an earlier test of this process made the window without the session bus";
    MprisDesktop desktop;
    auto& music = *model->music();
    const std::vector<ZazidEvoz::Station> queue = {trackStation("Slow Orbit"), trackStation("Velvet Steps")};
    const auto file = fs::path(*ZazidEvoz::platform::pathFromFileURL(queue[0].url));
    const auto desktopSees = [&](const char* key) {
        const QVariant value = desktop.metadata().value(QLatin1String(key));
        return (value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char('|'))
                                                         : value.toString())
            .toStdString();
    };
    stopPlayback();
    HeldStart held(*model);
    held.arm();
    music.playNow(queue, 0);
    ASSERT_TRUE(
        pumpUntil([&] { return isCurrent(queue[0]) && model->stateName() == QLatin1String("paused"); }));
    ASSERT_EQ(desktopSees("xesam:title"), "Slow Orbit");

    QObject* sheet = openTagEditor(file);
    ASSERT_TRUE(sheet != nullptr && !HasFailure());
    retype(shown("tagTitle"), QStringLiteral("Slow Return"));
    retype(shown("tagArtist"), QStringLiteral("Ada Moreau Trio"));
    click("tagSave");
    ASSERT_TRUE(pumpUntil([&] { return !ui->music()->editing().has_value(); })) << "the sheet closes";
    ASSERT_EQ(music.track(queue[0].url)->title, "Slow Return");
    waitForLayout();
    run->grab("queue-retitled.png", "modulePanel");

    EXPECT_TRUE(isCurrent(queue[0]));
    EXPECT_EQ(shown("deckTitle")->property("text").toString().toStdString(), "Slow Return");
    QQuickItem* row = shown("queueRow0");
    ASSERT_NE(row, nullptr);
    QQuickItem* name = QmlKit::child(row, "queueNameCurrent");
    ASSERT_NE(name, nullptr) << "the row is the current one";
    EXPECT_EQ(name->property("text").toString().toStdString(), "Ada Moreau Trio - Slow Return");
    EXPECT_EQ(desktopSees("xesam:title"), "Slow Return");
    EXPECT_EQ(desktopSees("xesam:artist"), "Ada Moreau Trio");

    // The track as it was, for the tests after.
    stopPlayback();
    ZazidEvoz::TagEditor::Changes back;
    back.title = "Slow Orbit";
    back.artist = "Ada Moreau";
    music.edit(*music.track(queue[0].url), back);
    EXPECT_TRUE(pumpUntil([&] { return music.track(queue[0].url)->title == "Slow Orbit"; }));
}

// In a library long enough to scroll, in the tracks tab and in the search results, a turn of the
// wheel and then a click on a star of the row under the pointer, eight times in each: every
// click rates that row as the star says, starts nothing and leaves the queue as it was. (The
// wheel's glide went on under the pointer, and the click played the row that had slid there.)
TEST_F(MusicWindow, AStarClickAfterTheWheelRatesItsRowAndPlaysNothing) {
    start();
    stopPlayback();
    auto& music = *model->music();
    const AddedFolder longList{run->folders.library / "Long List", music, *ui->music(),
                               music.tracks().size()};
    constexpr std::size_t added = 200;
    const fs::path tone = songFile({}); // untagged: each copy is titled by its name
    fs::create_directories(longList.folder);
    for (std::size_t n = 0; n < added; ++n)
        fs::copy_file(tone, longList.folder / fmt::format("Long List {:03}.mp3", n));
    ASSERT_TRUE(pumpUntil([&] { return music.tracks().size() == longList.tracks + added; }))
        << "the watcher finds the files";

    const auto ratingOf = [&](const QString& path) {
        for (const auto& track : music.tracks())
            if (track.path == path.toStdString())
                return static_cast<int>(track.rating);
        return -1;
    };
    const auto queueURLs = [&] {
        std::vector<std::string> urls;
        for (const auto& entry : music.queue())
            urls.push_back(entry.url);
        return urls;
    };
    const struct Case {
        const char* name;
        const char* showing; // what the browser's content shows
        const char* list;
        const char* rows; // the start of its track rows' names
        QString search;
    } cases[] = {
        {"tracks", "tracks", "trackListView", "trackRow", QString()},
        {"search", "search", "searchList", "searchTrack", QStringLiteral("Long List")},
    };
    show("music");
    ui->music()->close();
    ui->music()->setTabName(QStringLiteral("tracks"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->music()->setSearchText(c.search);
        QQuickItem* view = shown(c.list);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            QQuickItem* content = run->find("browserContent");
            return content->property("showing").toString() == QLatin1String(c.showing) &&
                   content->opacity() == 1 && view->property("count").toUInt() >= added;
        }));
        waitForLayout();
        run->grab(fmt::format("stars-{}-before.png", c.name).c_str());

        // The track row at `y` in the window, or the first below it (the pointer may rest
        // between two).
        const auto rectOf = [](const QQuickItem& item) {
            return item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
        };
        const auto rowAt = [&](double y) {
            const auto reaches = [&](const QQuickItem& item) {
                return item.objectName().startsWith(QLatin1String(c.rows)) && isOnScreen(item) &&
                       rectOf(item).bottom() > y;
            };
            double top = std::numeric_limits<double>::infinity();
            QmlKit::firstBelow(view, [&](const QQuickItem& item) {
                if (reaches(item))
                    top = std::min(top, rectOf(item).top());
                return false;
            });
            return QmlKit::firstBelow(
                view, [&](const QQuickItem& item) { return reaches(item) && rectOf(item).top() == top; });
        };
        // The pointer rests in the middle of the list, over the stars' column.
        QQuickItem* first = rowAt(0);
        ASSERT_NE(first, nullptr);
        QQuickItem* firstStars = QmlKit::child(first, "rowStars");
        ASSERT_TRUE(firstStars != nullptr && isOnScreen(*firstStars));
        const QPointF rest(rectOf(*firstStars).center().x(), rectOf(*view).center().y());

        int rated = 0;
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(fmt::format("round {}", round));
            QTest::mouseMove(&window(), rest.toPoint());
            const double from = view->property("contentY").toDouble();
            turnWheel(rest, round % 4 == 3 ? 1 : -3);
            waitForLayout(); // the window shows where the wheel took the list
            EXPECT_NE(view->property("contentY").toDouble(), from) << "the wheel moved the list";

            QQuickItem* row = rowAt(rest.y());
            ASSERT_NE(row, nullptr);
            QQuickItem* stars = QmlKit::child(row, "rowStars");
            ASSERT_NE(stars, nullptr);
            const QString path = row->property("path").toString();
            const int star = round % 5 + 1;
            const int expected = star == ratingOf(path) ? 0 : star;
            const auto queue = queueURLs();
            const auto index = music.queueIndex();
            // The middle of the star (13 wide, a point apart) as the window shows it, and the
            // click a moment later: the hand takes a frame or two to get there.
            const QPoint aim = pointIn(*stars, {(star - 1) * 14 + 6.5, stars->height() / 2});
            QTest::mouseMove(&window(), aim);
            waitForLayout();
            QTest::mouseClick(&window(), Qt::LeftButton, {}, aim);

            const bool ratesIt = ratingOf(path) == expected;
            EXPECT_TRUE(ratesIt) << row->property("title").toString().toStdString() << " rated "
                                 << ratingOf(path) << ", not " << expected;
            EXPECT_FALSE(model->isActive())
                << "the click started " << (model->current() ? model->current()->name : std::string());
            EXPECT_TRUE(queueURLs() == queue)
                << "the queue was replaced by " << music.queue().size() << " entries";
            EXPECT_EQ(music.queueIndex(), index);
            rated += ratesIt ? 1 : 0;
            if (model->isActive())
                stopPlayback();
        }
        EXPECT_EQ(rated, 8);
        waitForLayout();
        run->grab(fmt::format("stars-{}-after.png", c.name).c_str());
    }
}

// In a library of fifteen genres, the smart-playlist editor's genre drop-down, opened with a
// click, shows what it has room for with a scroll bar beside it; the wheel over the open list
// brings the last genre into view, stops there and at the top, and a click picks the genre the
// wheel brought. (The wheel moved only the hover highlight, and nothing showed that more genres
// were below.)
TEST_F(MusicWindow, TheWheelScrollsTheOpenGenreDropDownToItsLastGenre) {
    start();
    stopPlayback();
    auto& music = *model->music();
    const AddedFolder moreGenres{run->folders.library / "More Genres", music, *ui->music(),
                                 music.tracks().size()};
    const std::vector<std::string> added = {"Ambient", "Blues",   "Classical", "Disco",  "Funk",
                                            "Gospel",  "Hip Hop", "Opera",     "Reggae", "Techno"};
    fs::create_directories(moreGenres.folder);
    for (const std::string& genre : added)
        fs::copy_file(songFile({genre + " Song", "Various", "", genre, ""}),
                      moreGenres.folder / (genre + " Song.mp3"));
    ASSERT_TRUE(pumpUntil([&] { return music.genres().size() == 15; })) << "the watcher finds the files";
    const std::string last = music.genres().back().name;

    show("music");
    ui->music()->close();
    ui->music()->setTabName(QStringLiteral("playlists"));
    click("newSmartPlaylist");
    QQuickItem* picker = shown("ruleGenre");
    ASSERT_NE(picker, nullptr) << "the editor opens with a genre rule";
    ASSERT_TRUE(pumpUntil([&] { return picker->property("count").toInt() == 16; })) << "no genre, then each";
    auto* popup = picker->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);
    QQuickItem* sheet = QmlKit::firstBelow(window().contentItem(), [](const QQuickItem& item) {
        return isA(item, "QQuickPopupItem") &&
               item.parent()->objectName() == QLatin1String("smartPlaylistSheet");
    });
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return sheet->parent()->property("opened").toBool(); }));
    click(picker);
    ASSERT_TRUE(pumpUntil([&] { return popup->property("opened").toBool(); })) << "the click opens the list";
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    QQuickItem* popupItem = content->parentItem(); // what the pop-up shows, its frame included
    QQuickItem* list =
        QmlKit::firstBelow(popupItem, [](const QQuickItem& item) { return isA(item, "QQuickListView"); });
    ASSERT_NE(list, nullptr);
    const auto rectOf = [](const QQuickItem& item) {
        return item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    };
    const auto option = [&](int index) {
        return QmlKit::firstBelow(list, [&](const QQuickItem& item) {
            return item.objectName() == QStringLiteral("pickerOption%1").arg(index) && item.isVisible();
        });
    };
    // Whether the option at `index` shows whole between the list's top and bottom.
    const auto inView = [&](int index) {
        QQuickItem* shownOption = option(index);
        if (shownOption == nullptr)
            return false;
        const QRectF frame = rectOf(*list), rect = rectOf(*shownOption);
        return rect.top() >= frame.top() - 0.5 && rect.bottom() <= frame.bottom() + 0.5;
    };
    waitForLayout();
    ASSERT_TRUE(inView(0));
    ASSERT_FALSE(inView(15)) << "the list is longer than its pop-up";
    run->grab("genre-dropdown-open.png");

    const QPointF over = rectOf(*list).center();
    QTest::mouseMove(&window(), over.toPoint());
    turnWheel(over, -2);
    waitForLayout();
    EXPECT_GT(list->property("contentY").toDouble(), list->property("originY").toDouble())
        << "the wheel moved the list";
    turnWheel(over, -10);
    waitForLayout();
    run->grab("genre-dropdown-wheeled.png");
    ASSERT_TRUE(inView(15)) << "the last genre shows";
    EXPECT_NEAR(rectOf(*option(15)).bottom() + list->property("bottomMargin").toDouble(),
                rectOf(*list).bottom(), 0.5)
        << "and the list stops at its end";
    turnWheel(over, 10);
    waitForLayout();
    ASSERT_TRUE(inView(0)) << "back at the top";
    EXPECT_NEAR(rectOf(*option(0)).top() - list->property("topMargin").toDouble(), rectOf(*list).top(), 0.5);

    // The scroll bar shows how much of the list is in view, and where.
    QQuickItem* bar = QmlKit::firstBelow(popupItem, [](const QQuickItem& item) {
        return isA(item, "QQuickScrollBar") && item.property("orientation").toInt() == Qt::Vertical;
    });
    ASSERT_NE(bar, nullptr) << "a scroll bar beside the list";
    EXPECT_TRUE(isOnScreen(*bar));
    EXPECT_TRUE(rectOf(*popupItem).contains(rectOf(*bar)));
    EXPECT_NEAR(bar->property("size").toDouble(), list->height() / list->property("contentHeight").toDouble(),
                0.02);
    EXPECT_EQ(bar->property("position").toDouble(), 0);
    turnWheel(over, -10);
    waitForLayout();
    ASSERT_TRUE(inView(15));
    EXPECT_NEAR(bar->property("position").toDouble() + bar->property("size").toDouble(), 1, 0.01);
    click(option(15));
    ASSERT_TRUE(pumpUntil([&] { return !popup->property("visible").toBool(); })) << "the click picks it";
    EXPECT_EQ(picker->property("value").toString().toStdString(), last);
    click("smartCancel");
    ASSERT_TRUE(pumpUntil([&] { return !ui->music()->smartDraft().has_value(); }));
}
