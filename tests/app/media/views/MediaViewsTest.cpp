// The YouTube and recordings panels loaded offscreen over the process's real application model,
// with a scripted yt-dlp, a local picture site for the thumbnails and real files in the
// recordings folder: what the panels show for the model's state, what their controls and menus
// do to it, how thumbnails are fetched, and how download rows follow their jobs.
#include "MediaKit.hpp"
#include "PanelViewKit.hpp"
#include "QmlKit.hpp"
#include "QtTestKit.hpp"
#include "ZazidEvoz/core/MediaFolders.hpp"
#include "ZazidEvoz/platform/FileURL.hpp"
#include "kit/ArtworkStore.hpp"
#include "state/AppRuntime.hpp"
#include "state/QtValues.hpp"
#include "state/Scheduler.hpp"
#include "system/Clipboard.hpp"

#include <QQuickWindow>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;
using namespace std::chrono_literals;
using ZazidEvoz::MediaKind;
using ZazidEvoz::Station;

namespace {

// The scripted run's hook, set before anything reads the environment's snapshot.
const bool hooksSet = [] {
    ::setenv("ZINTRARADIO_YOUTUBE", " from the hook ", 1);
    return true;
}();

struct Process {
    MediaYtDlp ytdlp;
    PictureSite pictures;
    AppSetup setup;

    Process() {
        AppRuntime::Options options = viewTestOptions(setup);
        options.model.music.coverBaseURL = deadURL;
        options.model.video.videoOutput = "null";
        options.model.video.audioOutput = "null";
        AppRuntime::configure(std::move(options));
    }
};

Station result(const std::string& id, const std::string& name, std::int64_t duration,
               const std::string& thumbnail = "") {
    Station station;
    station.kind = MediaKind::youtube;
    station.name = name;
    station.url = watchLink(id);
    station.uploader = "Uploader of " + id;
    station.duration = duration;
    station.thumbnailURL = thumbnail;
    return station;
}

class MediaViews : public PanelViewTest<Process> {
protected:
    void SetUp() override {
        model.stopVideo();
        model.stop();
        model.setYoutubeResults({});
        finishDownloads();
        model.setSaveLyricsWithDownloads(true);
    }
    void TearDown() override {
        finishDownloads();
        PanelViewTest::TearDown();
    }

    // Every job ends (held ones are cancelled), a finished one after its lyrics step, and the
    // list is emptied.
    void finishDownloads() {
        for (const auto& job : model.downloads())
            job->cancel();
        EXPECT_TRUE(pumpUntil([&] {
            return std::none_of(model.downloads().begin(), model.downloads().end(), [](const auto& job) {
                const bool lyricsDue = std::holds_alternative<DownloadJob::Done>(job->phase()) &&
                                       job->withLyrics() && !job->lyricsEmbedded().has_value();
                return job->isActive() || lyricsDue;
            });
        }));
        model.removeFinishedDownloads();
    }

    static QString text(QQuickItem* root, const std::string& name) {
        QQuickItem* item = find(root, name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(qtText(name));
    }
    static bool shows(QQuickItem* root, const std::string& name) {
        QQuickItem* item = find(root, name);
        return item != nullptr && item->isVisible();
    }
    bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = hangGuard) {
        return pumpUntil(done, timeout);
    }

    // Whether the pointer has reached `item` as the item sees it: cards and rows, and controls
    // that follow the pointer, say so once the window has delivered its move.
    static bool reached(const QQuickItem* item) {
        const QVariant hovered = item->property("hovered");
        const QVariant hoverEnabled = item->property("hoverEnabled");
        return !hovered.isValid() || (hoverEnabled.isValid() && !hoverEnabled.toBool()) || hovered.toBool();
    }
    // A click in the middle of `item` once the pointer has reached it, as a real one does first;
    // what the click does is waited for by the caller.
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(&kit.window, centre.toPoint());
        ASSERT_TRUE(eventually([&] { return reached(item); })) << item->objectName().toStdString();
        QTest::mouseClick(&kit.window, button, {}, centre.toPoint());
    }
    // The pointer over a card or row (its middle, or `at`), once the item has seen it come.
    void hover(QQuickItem* item, QPointF at = {-1, -1}) {
        ASSERT_NE(item, nullptr);
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseMove(&kit.window, item->mapToScene(at).toPoint());
        ASSERT_TRUE(eventually([&] { return item->property("hovered").toBool(); }));
    }
    // The pointer off to a corner, once the card or row under it before has seen it go.
    void unhover(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        QTest::mouseMove(&kit.window, QPoint(2, 2));
        ASSERT_TRUE(eventually([&] { return !item->property("hovered").toBool(); }));
    }
    // The texts of a menu's visible entries, once they are `wanted`: an opening menu makes and
    // lays out its entries as it shows.
    bool menuShows(QObject* menu, const QStringList& wanted) {
        return eventually([&] { return entries(menu) == wanted; });
    }

    // The texts of a menu's visible entries, read with the menu open.
    QStringList entries(QObject* menu) {
        QStringList shown;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
            if (entry && entry->isVisible() && !entry->property("text").toString().isEmpty())
                shown.append(entry->property("text").toString());
        }
        return shown;
    }
    // The entry named `name` of an open menu, or null.
    static QObject* entryNamed(QObject* menu, const char* name) {
        if (QObject* entry = menu->findChild<QObject*>(QString::fromLatin1(name)))
            return entry;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            if (item && item->objectName() == QLatin1String(name))
                return item;
        }
        return nullptr;
    }
    // Chooses the entry named `name` of an opening menu, which is closed once this returns.
    void choose(QObject* menu, const char* name) {
        QObject* entry = nullptr;
        ASSERT_TRUE(eventually([&] { return (entry = entryNamed(menu, name)) != nullptr; })) << name;
        QMetaObject::invokeMethod(entry, "triggered");
        QMetaObject::invokeMethod(menu, "close");
        // Closed before the test goes on: the next click meets no menu.
        ASSERT_TRUE(eventually([&] { return !menu->property("visible").toBool(); }));
    }

    std::shared_ptr<DownloadJob> newestJob() const {
        return model.downloads().empty() ? nullptr : model.downloads().front();
    }
};

} // namespace

TEST_F(MediaViews, TheYouTubePanelShowsEachStateOfASearch) {
    // Without thumbnails: the results are cleared below while on show, and the software scene
    // graph of this Qt keeps the texture of a picture that goes while shown until the end.
    process.ytdlp.listing({resultLine("aaa", "First Song", ""),
                           resultLine("bbb", "<b>Bold</b> &amp; more", ""), resultLine("ccc", "Third", "")});
    QQuickItem* panel = load("YouTubePanel");
    ASSERT_NE(panel, nullptr);
    QQuickItem* field = find(panel, "youtubeSearch");
    // The hook fills the field as written, without searching.
    EXPECT_EQ(field->property("text").toString(), QStringLiteral(" from the hook "));
    EXPECT_TRUE(shows(panel, "youtubeEmpty"));
    EXPECT_FALSE(shows(panel, "panelDetail"));
    EXPECT_FALSE(shows(panel, "downloadQueue"));

    // Only white space: nothing runs.
    const auto runsBefore = process.ytdlp.runs().size();
    field->setProperty("text", QStringLiteral("  \t  "));
    pressReturn(field);
    EXPECT_EQ(process.ytdlp.runs().size(), runsBefore);

    // A word with blanks around it: the word is searched, the field keeps what was typed; the
    // loading wave replaces everything while the search runs.
    process.ytdlp.write("hold-listing", "");
    field->setProperty("text", QStringLiteral("  lofi beats "));
    pressReturn(field);
    EXPECT_TRUE(model.youtubeLoading());
    EXPECT_TRUE(shows(panel, "youtubeLoading"));
    EXPECT_FALSE(shows(panel, "youtubeEmpty"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("  lofi beats "));
    process.ytdlp.remove("hold-listing");
    ASSERT_TRUE(eventually([&] { return !model.youtubeLoading(); }));
    // The cards come with the list's next layout.
    ASSERT_TRUE(eventually([&] { return find(panel, "videoCard_" + watchLink("bbb")) != nullptr; }));
    ASSERT_FALSE(process.ytdlp.runs().empty());
    EXPECT_NE(process.ytdlp.runs().back().find("ytsearch30:lofi beats"), std::string::npos)
        << process.ytdlp.runs().back();
    EXPECT_TRUE(shows(panel, "youtubeResults"));
    EXPECT_FALSE(shows(panel, "youtubeLoading"));
    EXPECT_EQ(text(panel, "panelDetail"), QStringLiteral("3 entries"));
    QQuickItem* bold = find(panel, "videoCard_" + watchLink("bbb"));
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(text(bold, "cardTitle"), QStringLiteral("<b>Bold</b> &amp; more"));
    EXPECT_EQ(find(bold, "cardTitle")->property("textFormat").toInt(), Qt::PlainText);

    // A failed search next to earlier results shows the results; alone, the error and its text.
    process.ytdlp.write("fail-listing", "");
    model.searchYouTube(QStringLiteral("broken"));
    ASSERT_TRUE(eventually([&] { return !model.youtubeLoading(); }));
    ASSERT_TRUE(model.youtubeError());
    if (!model.youtubeResults().empty()) {
        EXPECT_TRUE(shows(panel, "youtubeResults"));
        EXPECT_FALSE(shows(panel, "youtubeError"));
    }
    model.setYoutubeResults({});
    EXPECT_TRUE(eventually([&] { return shows(panel, "youtubeError"); }));
    EXPECT_EQ(text(panel, "youtubeErrorText"), qtText(*model.youtubeError()));
    EXPECT_EQ(find(panel, "youtubeErrorText")->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_FALSE(shows(panel, "panelDetail"));
    process.ytdlp.remove("fail-listing");

    // The lyrics button shows the setting and flips it.
    QQuickItem* lyrics = find(panel, "youtubeWithLyrics");
    EXPECT_TRUE(lyrics->property("active").toBool());
    click(lyrics);
    EXPECT_FALSE(model.saveLyricsWithDownloads());
    EXPECT_FALSE(lyrics->property("active").toBool());
    click(lyrics);
    EXPECT_TRUE(model.saveLyricsWithDownloads());

    // A text handed over by another view shows in the field and is taken; none clears nothing.
    ui.setPendingYouTubeQuery(std::string("handed over"));
    EXPECT_TRUE(eventually([&] { return field->property("text").toString() == QStringLiteral("handed over"); }))
        << field->property("text").toString().toStdString();
    EXPECT_FALSE(ui.pendingYouTubeQuery());
    ui.setPendingYouTubeQuery(std::nullopt);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("handed over"));

    // The focus command reaches the field only while the module is on show.
    QQuickItem* input = find(field, "fieldInput");
    ui.show(QStringLiteral("stations"));
    panel->forceActiveFocus();
    ui.focusSearch();
    // The field takes the command as it comes, so this is its answer.
    EXPECT_FALSE(input->hasActiveFocus());
    ui.show(QStringLiteral("youtube"));
    panel->forceActiveFocus();
    ui.focusSearch();
    EXPECT_TRUE(eventually([&] { return input->hasActiveFocus(); }));
}

TEST_F(MediaViews, APendingQueryIsTakenWhenThePanelFirstShows) {
    ui.setPendingYouTubeQuery(std::string("queued before"));
    QQuickItem* panel = load("YouTubePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text(panel, "youtubeSearch"), QStringLiteral("queued before"));
    EXPECT_FALSE(ui.pendingYouTubeQuery());
}

TEST_F(MediaViews, ResultCardsLightUpAndActOnTheModel) {
    const Station song =
        result("aaa", "A song whose title is long enough to need two lines and more than that", 59,
               process.pictures.url("/thumb/a.jpg"));
    Station live = result("bbb", "Live Now", 0);
    Station clip = result("ccc", "Long Mix", 3600, "file:///etc/hostname");
    clip.kind = MediaKind::instagram;
    clip.url = "https://www.instagram.com/reel/ccc/";
    model.setYoutubeResults({song, live, clip});
    QQuickItem* panel = load("YouTubePanel");
    ASSERT_NE(panel, nullptr);
    QQuickItem* songCard = find(panel, "videoCard_" + song.url);
    QQuickItem* liveCard = find(panel, "videoCard_" + live.url);
    QQuickItem* clipCard = find(panel, "videoCard_" + clip.url);
    ASSERT_TRUE(songCard && liveCard && clipCard);

    // Badges, symbols and pictures: only a web thumbnail is fetched.
    EXPECT_EQ(text(songCard, "durationText"), QStringLiteral("0:59"));
    EXPECT_EQ(text(liveCard, "durationText"), QStringLiteral("Live"));
    EXPECT_EQ(text(clipCard, "durationText"), QStringLiteral("1:00:00"));
    EXPECT_EQ(find(clipCard, "cardThumbnail")->property("kind").toString(), QStringLiteral("instagram"));
    EXPECT_TRUE(eventually([&] { return find(songCard, "thumbnailPicture")->isVisible(); }));
    EXPECT_TRUE(find(liveCard, "thumbnailPicture")->property("source").toString().isEmpty());
    EXPECT_TRUE(find(clipCard, "thumbnailPicture")->property("source").toString().isEmpty());

    // Watching lights the card up while no audio plays; closing the video puts it out.
    auto lit = [&](QQuickItem* card) {
        return find(card, "cardSpectrumBorder")->property("active").toBool();
    };
    EXPECT_FALSE(lit(songCard));
    process.ytdlp.stream("http://127.0.0.1:9/none.mp4");
    click(find(songCard, "cardWatch"));
    ASSERT_TRUE(model.videoItem());
    EXPECT_EQ(model.videoItem()->url, song.url);
    EXPECT_TRUE(eventually([&] {
        return lit(songCard) && shows(songCard, "cardTitleCurrent") && !shows(songCard, "cardTitle");
    }));
    // The lit title wraps like the plain one: two lines, the rest cut.
    QQuickItem* plainTitle = find(songCard, "cardTitle");
    QQuickItem* litTitle = find(songCard, "cardTitleCurrent");
    EXPECT_EQ(plainTitle->property("lineCount").toInt(), 2);
    EXPECT_NEAR(litTitle->height(), plainTitle->implicitHeight(), 3);
    EXPECT_FALSE(lit(liveCard));
    model.stopVideo();
    EXPECT_TRUE(eventually([&] { return !lit(songCard); }));

    // Listening makes the item current. The pointer coming in shows the card's star, in its
    // place at once: a click on Listen never lands on a star that waits for the next layout.
    QQuickItem* star = find(liveCard, "cardFavorite");
    ASSERT_FALSE(shows(liveCard, "cardFavorite"));
    std::optional<double> starShownAt;
    const auto noting = QObject::connect(star, &QQuickItem::visibleChanged, [&] {
        if (star->isVisible() && !starShownAt)
            starShownAt = star->mapToItem(liveCard, QPointF(0, 0)).x();
    });
    click(find(liveCard, "cardListen"));
    QObject::disconnect(noting);
    ASSERT_TRUE(starShownAt);
    EXPECT_GT(*starShownAt, find(liveCard, "cardQueue")->mapToItem(liveCard, QPointF(0, 0)).x())
        << "the star showed over the other buttons";
    ASSERT_TRUE(model.current());
    EXPECT_EQ(model.current()->url, live.url);
    model.stop();

    // The star: hidden until hovered, then a favourite for good.
    unhover(liveCard);
    EXPECT_TRUE(eventually([&] { return !shows(liveCard, "cardFavorite"); }));
    hover(liveCard);
    ASSERT_TRUE(eventually([&] { return shows(liveCard, "cardFavorite"); }));
    EXPECT_EQ(find(liveCard, "cardFavorite")->property("symbol").toString(), QStringLiteral("star"));
    click(find(liveCard, "cardFavorite"));
    EXPECT_TRUE(model.favoriteURLsValue().contains(qtText(live.url)));
    unhover(liveCard);
    EXPECT_TRUE(shows(liveCard, "cardFavorite"));
    EXPECT_EQ(find(liveCard, "cardFavorite")->property("symbol").toString(), QStringLiteral("star.fill"));
    hover(liveCard);
    click(find(liveCard, "cardFavorite"));
    EXPECT_FALSE(model.favoriteURLsValue().contains(qtText(live.url)));

    // Downloads follow the saved lyrics setting; the quality menu picks the quality and
    // switches that setting for later downloads.
    process.ytdlp.write("hold-aaa", "");
    model.setSaveLyricsWithDownloads(false);
    click(find(songCard, "cardDownload"));
    ASSERT_TRUE(newestJob());
    EXPECT_EQ(newestJob()->kindName(), QStringLiteral("mp3"));
    EXPECT_FALSE(newestJob()->withLyrics());
    QObject* menus = panel->findChild<QObject*>(QStringLiteral("resultMenus"));
    ASSERT_NE(menus, nullptr);
    QObject* qualityMenu = menus->findChild<QObject*>(QStringLiteral("qualityMenu"));
    click(find(songCard, "cardQuality"));
    EXPECT_TRUE(qualityMenu->property("opened").toBool() || qualityMenu->property("visible").toBool());
    EXPECT_TRUE(menuShows(qualityMenu, {"Best quality", "1080p", "720p", "480p", "360p",
                                        "Save lyrics with downloads"}))
        << entries(qualityMenu).join(", ").toStdString();
    choose(qualityMenu, "qualityWithLyrics");
    EXPECT_TRUE(model.saveLyricsWithDownloads());
    click(find(songCard, "cardQuality"));
    choose(qualityMenu, "quality_p720");
    ASSERT_EQ(model.downloads().size(), 2u);
    EXPECT_EQ(newestJob()->kindName(), QStringLiteral("video"));
    EXPECT_EQ(newestJob()->qualityText(), QStringLiteral("p720"));
    EXPECT_TRUE(newestJob()->withLyrics());

    // The queue menu and the context menu.
    QObject* queueMenu = menus->findChild<QObject*>(QStringLiteral("queueMenu"));
    click(find(clipCard, "cardQueue"));
    EXPECT_TRUE(menuShows(queueMenu, {"Play Next", "Play Later", "Add to Playlist"}))
        << entries(queueMenu).join(", ").toStdString();
    model.music()->clearQueue();
    choose(queueMenu, "queueLater");
    ASSERT_EQ(model.music()->queue().size(), 1u);
    EXPECT_EQ(model.music()->queue()[0].url, clip.url);
    model.music()->clearQueue();

    QObject* cardMenu = menus->findChild<QObject*>(QStringLiteral("cardMenu"));
    click(clipCard, Qt::RightButton);
    EXPECT_TRUE(menuShows(cardMenu, {"Listen", "Watch", "Download as MP3", "Play Next", "Play Later",
                                     "Add to Playlist", "Copy Link"}))
        << entries(cardMenu).join(", ").toStdString();
    choose(cardMenu, "menuCopyLink");
    EXPECT_EQ(Clipboard::text(), qtText(clip.url));
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, "Copied");
}

TEST_F(MediaViews, ThumbnailsAreFetchedOnlyForCardsInViewAndStopWhenTheCardsGo) {
    // The cards a list view has built (delegates hang from its content item).
    auto childrenNamed = [](QQuickItem* root, const char* prefix) {
        QList<QQuickItem*> found;
        QList<QQuickItem*> queue{root};
        while (!queue.isEmpty()) {
            QQuickItem* next = queue.takeFirst();
            if (next->objectName().startsWith(QLatin1String(prefix)))
                found.append(next);
            queue.append(next->childItems());
        }
        return found;
    };
    std::vector<Station> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(result("v" + std::to_string(i), "Result " + std::to_string(i), 100 + i,
                              process.pictures.url("/slow/" + std::to_string(i) + ".jpg")));
    const int before = process.pictures.requests();
    const auto store = ArtworkStore::shared().counters();
    model.setYoutubeResults(many);
    QQuickItem* panel = load("YouTubePanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(eventually([&] { return process.pictures.running() >= 4; }));
    // A window in which no fifth picture may start: a few cards are built, at most four
    // pictures travel at once, and the rest wait.
    pumpFor(500ms);
    EXPECT_EQ(process.pictures.requests() - before, 4);
    EXPECT_EQ(process.pictures.running(), 4);
    const int built = static_cast<int>(childrenNamed(panel, "videoCard_").size());
    EXPECT_GE(built, 5);
    EXPECT_LE(built, 20);
    EXPECT_LE(ArtworkStore::shared().counters().mostAtOnce, 4);
    EXPECT_LT(ArtworkStore::shared().counters().transfers - store.transfers, 20);

    // The cards go: every transfer is stopped and nothing more is asked for (a queued picture
    // may start in the moment its card's cancel is on its way, and is stopped as well). Until
    // the last card has gone and the store has nothing queued or running, a worker freed by one
    // cancel may still start the picture of a card not yet gone: no server is idle before.
    model.setYoutubeResults({});
    EXPECT_TRUE(eventually([&] {
        return childrenNamed(panel, "videoCard_").isEmpty() &&
               ArtworkStore::shared().counters().underWay == 0 && process.pictures.running() == 0;
    }));
    EXPECT_GE(process.pictures.dropped(), 4);
    const int asked = process.pictures.requests() - before;
    EXPECT_LE(asked, built);
    // A window in which no picture may be asked for any more.
    pumpFor(500ms);
    EXPECT_EQ(process.pictures.requests() - before, asked);
    EXPECT_EQ(process.pictures.running(), 0);
}

TEST_F(MediaViews, DownloadRowsFollowTheirJobs) {
    const Station first = result("k1", "First download", 200);
    process.ytdlp.write("wait-k1", "");
    process.ytdlp.write("progress-k1", "ZRPROG  42.0%|1.20MiB/s|00:05\n");
    process.ytdlp.write("hold-k1", "");
    model.setYoutubeResults({first});
    QQuickItem* panel = load("YouTubePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(shows(panel, "downloadQueue"));

    model.downloadMP3(first);
    // The queue and its row come with the list's next layout.
    ASSERT_TRUE(eventually([&] { return shows(panel, "downloadQueue") && find(panel, "downloadRow0"); }));
    QQuickItem* row = find(panel, "downloadRow0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(text(row, "downloadTitle"), QStringLiteral("First download"));
    EXPECT_EQ(find(panel, "downloadList")->height(), 58);
    EXPECT_FALSE(shows(panel, "clearFinished"));
    // Nothing known yet: the sweep runs.
    EXPECT_EQ(text(row, "downloadStatus"), QStringLiteral("Starting…"));
    EXPECT_TRUE(row->findChild<QObject*>(QStringLiteral("sweepAnimation"))->property("running").toBool());
    EXPECT_FALSE(shows(row, "barFill"));
    process.ytdlp.remove("wait-k1");
    ASSERT_TRUE(eventually([&] { return text(row, "downloadStatus").startsWith(QStringLiteral("42 %")); }));
    EXPECT_EQ(text(row, "downloadStatus"), QStringLiteral("42 % \u00B7 1.20MiB/s \u00B7 00:05"));
    EXPECT_FALSE(row->findChild<QObject*>(QStringLiteral("sweepAnimation"))->property("running").toBool());
    QQuickItem* track = find(row, "barTrack");
    QQuickItem* fill = find(row, "barFill");
    EXPECT_TRUE(eventually([&] { return std::abs(fill->width() - 0.42 * track->width()) < 0.5; }));
    EXPECT_TRUE(shows(row, "downloadCancel"));
    EXPECT_TRUE(shows(row, "lyricsBadge"));

    // A fraction that is no number, or out of range, counts as unknown.
    auto job = newestJob();
    QObject* sweep = row->findChild<QObject*>(QStringLiteral("sweepAnimation"));
    job->setFraction(std::nan(""));
    EXPECT_TRUE(eventually([&] { return text(row, "downloadStatus") == QStringLiteral("1.20MiB/s \u00B7 00:05"); }))
        << text(row, "downloadStatus").toStdString();
    EXPECT_TRUE(sweep->property("running").toBool());
    job->setFraction(7.5);
    EXPECT_TRUE(eventually([&] { return text(row, "downloadStatus") == QStringLiteral("1.20MiB/s \u00B7 00:05"); }))
        << text(row, "downloadStatus").toStdString();
    job->setFraction(0.5);

    // The list counts a new job with its next layout.
    const auto listHeightBecomes = [&](double height) {
        return eventually([&] { return find(panel, "downloadList")->height() == height; });
    };

    // A second job runs to its end: done, with the file's name and the reveal button; the
    // lyrics step found none. The finished job brings the clear button.
    const Station second = result("k2", "Second", 100);
    process.ytdlp.write("name-k2", "Song #2");
    model.downloadMP3(second);
    auto done = newestJob();
    ASSERT_TRUE(eventually([&] { return done->lyricsEmbedded().has_value(); }));
    // Its row comes on top with the list's next layout.
    ASSERT_TRUE(eventually([&] {
        QQuickItem* top = find(panel, "downloadRow0");
        return top && text(top, "downloadTitle") == QStringLiteral("Second");
    }));
    QQuickItem* doneRow = find(panel, "downloadRow0");
    EXPECT_TRUE(eventually([&] {
        return text(doneRow, "downloadStatus") == QStringLiteral("Done \u00B7 Song #2.mp3");
    })) << text(doneRow, "downloadStatus").toStdString();
    EXPECT_TRUE(shows(doneRow, "downloadReveal"));
    EXPECT_FALSE(shows(doneRow, "downloadCancel"));
    EXPECT_TRUE(shows(panel, "clearFinished"));
    EXPECT_TRUE(listHeightBecomes(116)) << find(panel, "downloadList")->height();
    // A done job whose fraction went past the end still fits its track, once the bar has
    // moved to where that fraction puts it.
    done->setFraction(1.5);
    QQuickItem* doneBar = find(doneRow, "downloadBar");
    QQuickItem* doneFill = find(doneRow, "barFill");
    const auto barEnd = [&] { return doneBar->property("look").toMap().value("width").toDouble(); };
    EXPECT_TRUE(eventually([&] { return doneFill->width() == barEnd(); })) << doneFill->width() << " " << barEnd();
    EXPECT_LE(doneFill->width(), find(doneRow, "barTrack")->width());

    // More jobs: 174 points for three, 180 from four on; a failed one says why.
    process.ytdlp.write("hold-k3", "");
    model.downloadMP3(result("k3", "Third", 100));
    EXPECT_TRUE(listHeightBecomes(174)) << find(panel, "downloadList")->height();
    process.ytdlp.write("fail-k4", "");
    model.downloadMP3(result("k4", "Fourth", 100));
    EXPECT_TRUE(listHeightBecomes(180)) << find(panel, "downloadList")->height();
    auto failed = newestJob();
    ASSERT_TRUE(eventually([&] { return !failed->isActive(); }));
    QQuickItem* failedRow = find(panel, "downloadRow0");
    EXPECT_TRUE(eventually([&] {
        return text(failedRow, "downloadStatus").contains(QStringLiteral("staged download of k4"));
    })) << text(failedRow, "downloadStatus").toStdString();
    EXPECT_FALSE(shows(failedRow, "downloadCancel"));
    EXPECT_FALSE(shows(failedRow, "downloadReveal"));

    // Cancelling the first job (the bottom row) ends it as cancelled.
    QQuickItem* list = find(panel, "downloadList");
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QQuickItem* firstRow = nullptr;
    ASSERT_TRUE(eventually([&] { return (firstRow = find(panel, "downloadRow3")) != nullptr; }));
    click(find(firstRow, "downloadCancel"));
    ASSERT_TRUE(eventually([&] { return !job->isActive(); }));
    EXPECT_TRUE(eventually([&] { return text(firstRow, "downloadStatus") == QStringLiteral("Cancelled"); }))
        << text(firstRow, "downloadStatus").toStdString();
    EXPECT_FALSE(shows(firstRow, "downloadCancel"));

    // Clearing keeps the running job only; when it ends and is cleared the queue goes.
    click(find(panel, "clearFinished"));
    ASSERT_EQ(model.downloads().size(), 1u);
    EXPECT_EQ(newestJob()->item().name, "Third");
    EXPECT_TRUE(eventually([&] { return !shows(panel, "clearFinished"); }));
    process.ytdlp.remove("hold-k3");
    ASSERT_TRUE(eventually([&] { return !newestJob()->isActive(); }));
    ASSERT_TRUE(eventually([&] { return shows(panel, "clearFinished"); }));
    click(find(panel, "clearFinished"));
    EXPECT_TRUE(model.downloads().empty());
    EXPECT_TRUE(eventually([&] { return !shows(panel, "downloadQueue"); }));
}

TEST_F(MediaViews, TheRecordingsPanelListsPlaysPausesAndTrashes) {
    const auto folder = ZazidEvoz::MediaFolders::recordings();
    std::filesystem::remove_all(folder);
    QQuickItem* empty = load("RecordingsPanel");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(shows(empty, "recordingsEmpty"));
    EXPECT_EQ(text(empty, "panelDetail"), QStringLiteral("0 entries"));
    EXPECT_EQ(text(empty, "recorderStatus"), QStringLiteral("Ready to record"));
    kit.owned.clear();

    // A name with the characters URLs escape, a real tone to play, a file that is not MP3.
    const auto song = folder / "Band FM (Song #1) - 2024-01-01 10.00.00.mp3";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ZazidEvoz::testkit::sineFile("media-recording.mp3", 440, 20), song);
    const auto other = writeRecording(folder, "Night Owl - 2024-01-02 22.15.00.mp3", 2000);
    writeRecording(folder, "notes.txt");
    QQuickItem* panel = load("RecordingsPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text(panel, "panelDetail"), QStringLiteral("2 entries"));
    QQuickItem* songRow = find(panel, "recordingRow_Band FM (Song #1) - 2024-01-01 10.00.00");
    QQuickItem* otherRow = find(panel, "recordingRow_Night Owl - 2024-01-02 22.15.00");
    ASSERT_TRUE(songRow && otherRow);
    EXPECT_EQ(text(otherRow, "recordingName"), QStringLiteral("Night Owl - 2024-01-02 22.15.00"));
    EXPECT_EQ(find(otherRow, "recordingName")->property("elide").toInt(), Qt::ElideMiddle);
    EXPECT_TRUE(text(otherRow, "recordingDetails").endsWith(QStringLiteral(" \u00B7 2.0 kB")))
        << text(otherRow, "recordingDetails").toStdString();
    EXPECT_EQ(find(otherRow, "recordingBadgeSymbol")->property("symbol").toString(),
              QStringLiteral("waveform"));

    // A click plays the file; the row with "#" in its name is recognised as current.
    auto current = [&](QQuickItem* row) {
        return find(row, "recordingSpectrumBorder")->property("active").toBool();
    };
    click(songRow);
    ASSERT_TRUE(model.current());
    EXPECT_EQ(model.current()->url, ZazidEvoz::platform::fileURLFromPath(song.string()));
    ASSERT_TRUE(eventually([&] { return model.isActive() && current(songRow); }));
    EXPECT_FALSE(current(otherRow));
    unhover(songRow);
    EXPECT_TRUE(eventually([&] { return find(songRow, "recordingEqualizer") != nullptr; }));
    EXPECT_TRUE(eventually([&] { return !shows(songRow, "recordingBadgeSymbol"); }));
    EXPECT_TRUE(shows(songRow, "recordingNameCurrent"));

    // Paused it stays current; hovered it shows the pause symbol, and a click resumes it.
    ASSERT_TRUE(eventually([&] { return model.stateName() == QLatin1String("playing"); }))
        << model.stateName().toStdString() << " " << model.failureText().toStdString();
    model.togglePlayPause();
    ASSERT_TRUE(eventually([&] { return model.stateName() == QLatin1String("paused"); }));
    EXPECT_TRUE(current(songRow));
    hover(songRow, {60, 20});
    EXPECT_TRUE(eventually([&] { return shows(songRow, "recordingTrash"); }));
    EXPECT_EQ(find(songRow, "recordingBadgeSymbol")->property("symbol").toString(),
              QStringLiteral("pause.fill"));
    click(songRow);
    EXPECT_TRUE(eventually([&] { return model.stateName() != QLatin1String("paused") && model.isActive(); }));

    // The context menu, and the hover button that trashes at once into the user's Trash.
    QObject* menu = panel->findChild<QObject*>(QStringLiteral("recordingMenu"));
    click(otherRow, Qt::RightButton);
    EXPECT_TRUE(menuShows(menu, {"Play", "Show in folder", "Move to Trash"})) << entries(menu).join(", ").toStdString();
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(eventually([&] { return !menu->property("visible").toBool(); }));
    hover(otherRow, {60, 20});
    ASSERT_TRUE(eventually([&] { return shows(otherRow, "recordingTrash"); }));
    click(find(otherRow, "recordingTrash"));
    EXPECT_FALSE(std::filesystem::exists(other));
    const auto trash = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    EXPECT_TRUE(std::filesystem::exists(trash / other.filename()));
    EXPECT_TRUE(
        eventually([&] { return find(panel, "recordingRow_Night Owl - 2024-01-02 22.15.00") == nullptr; }));
    EXPECT_EQ(text(panel, "panelDetail"), QStringLiteral("1 entry"));

    // While a recording runs the card turns red. Last, with the counts done: a recording that
    // caught audio is saved into the folder a moment after it stops.
    model.startRecording();
    if (model.isRecording()) {
        EXPECT_TRUE(eventually([&] { return text(panel, "recorderStatus") == QLatin1String("Recording"); }))
            << text(panel, "recorderStatus").toStdString();
        model.stopRecording();
        EXPECT_TRUE(eventually([&] {
            return text(panel, "recorderStatus") == QLatin1String("Ready to record");
        })) << text(panel, "recorderStatus").toStdString();
        model.reloadRecordings();
    }
    model.stop();
    EXPECT_TRUE(eventually([&] { return !current(songRow); }));
}

TEST_F(MediaViews, ARecordingClickedAsThePointerComesInPlays) {
    const auto folder = ZazidEvoz::MediaFolders::recordings();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto tone = ZazidEvoz::testkit::sineFile("media-recording.mp3", 440, 20);
    const auto coast = folder / "Coast FM - 2024-01-03 08.00.00.mp3";
    const auto delta = folder / "Delta FM - 2024-01-04 09.00.00.mp3";
    std::filesystem::copy_file(tone, coast);
    std::filesystem::copy_file(tone, delta);
    QQuickItem* panel = load("RecordingsPanel");
    ASSERT_NE(panel, nullptr);

    // Rows never hovered yet, and frames held back as on a machine too busy to draw: the
    // buttons that the pointer shows as it comes in are drawn at the end of the row, so a click
    // made at once on the badge's symbol or in the gap after the badge is meant for the row.
    const auto symbol = [](QQuickItem* row) {
        QQuickItem* badge = find(row, "recordingBadgeSymbol");
        return badge->mapToItem(row, QPointF(badge->width() / 2, badge->height() / 2));
    };
    const auto gap = [](QQuickItem* row) {
        return QPointF(find(row, "recordingName")->mapToItem(row, QPointF(0, 0)).x() - 5, row->height() / 2);
    };
    const std::vector<std::pair<std::filesystem::path, std::function<QPointF(QQuickItem*)>>> cases = {
        {coast, symbol}, {delta, gap}};
    HeldFrames late(kit.window);
    for (const auto& [file, spot] : cases) {
        SCOPED_TRACE(file.filename().string());
        QQuickItem* row = find(panel, "recordingRow_" + file.stem().string());
        ASSERT_NE(row, nullptr);
        const QPointF at = spot(row);
        hover(row, at);
        EXPECT_TRUE(shows(row, "recordingTrash"));
        QTest::mouseClick(&kit.window, Qt::LeftButton, {}, row->mapToScene(at).toPoint());
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(model.current() ? model.current()->url : "nothing",
                  ZazidEvoz::platform::fileURLFromPath(file.string()));
        unhover(row);
    }
    model.stop();
}
