// The application's main window on the test's X display over the real state layer: the
// built-in stations and a generated music library (albums with covers, tracks without an album
// or a cover, several genres and artists). The helpers drive it as a user does: mouse clicks
// and double clicks on items found by name, and keys.
#pragma once

#include "MainWindowKit.hpp"
#include "MusicTestKit.hpp"
#include "QmlKit.hpp"
#include "QtTestKit.hpp"
#include "state/AppRuntime.hpp"
#include "support/Media.hpp"

#include <QQuickItem>
#include <QTest>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ZintraRadio::testkit {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Song {
    std::string title, artist, album, genre;
    std::string cover; // a colour for the attached picture; empty: none
};

// A 64x64 picture of one colour (an ffmpeg colour such as "0x2060c0").
inline fs::path colourPicture(const std::string& colour) {
    return ZazidEvoz::testkit::generatedMedia(
        fmt::format("windowrun-{}.png", colour),
        {"-f", "lavfi", "-i", "color=c=" + colour + ":s=64x64", "-frames:v", "1"});
}

// Two seconds of tone with the song's tags and picture.
inline fs::path songFile(const Song& song) {
    std::vector<std::string> arguments = {"-f", "lavfi", "-i",
                                          "sine=frequency=330:sample_rate=44100:duration=2"};
    if (!song.cover.empty())
        arguments.insert(arguments.end(), {"-i", colourPicture(song.cover).string(), "-map", "0", "-map", "1",
                                           "-c:v", "copy", "-disposition:v", "attached_pic"});
    arguments.insert(arguments.end(), {"-id3v2_version", "3", "-b:a", "64k"});
    for (const auto& [key, value] : {std::pair{"title", song.title}, std::pair{"artist", song.artist},
                                     std::pair{"album", song.album}, std::pair{"genre", song.genre}})
        if (!value.empty())
            arguments.insert(arguments.end(), {"-metadata", std::string(key) + "=" + value});
    return ZazidEvoz::testkit::generatedMedia(
        fmt::format("windowrun-{:x}.mp3", ZazidEvoz::hashValueStable(song.title + song.artist + song.album +
                                                                     song.genre + song.cover)),
        arguments);
}

// Five albums with covers, three tracks without an album (one of them with a cover), five
// genres and a track without one, five artists.
inline const std::vector<Song>& librarySongs() {
    static const std::vector<Song> songs = {
        {"Neon Rain", "Nova Lane", "Midnight Circuits", "Synthwave", "0xff6a3d"},
        {"Afterglow", "Nova Lane", "Midnight Circuits", "Synthwave", "0xff6a3d"},
        {"Low Tide", "The Quiet Harbour", "Salt & Cedar", "Folk", "0x0f766e"},
        {"Velvet Steps", "Ada Moreau", "Blue Hour Sessions", "Jazz", "0x1e3a8a"},
        {"Slow Orbit", "Ada Moreau", "Blue Hour Sessions", "Jazz", "0x1e3a8a"},
        {"Pulse", "Kilowatt", "Gravity Wells", "Electronic", "0xef4444"},
        {"Harbour Lights", "The Quiet Harbour", "Northern Piers", "Folk", "0xa3e635"},
        {"Paper Boats", "Kilowatt", "", "Indie", "0xf59e0b"},
        {"Morning Static", "Nova Lane", "", "", ""},
        {"Night Bus", "Juniper", "", "Indie", ""},
    };
    return songs;
}

// The process's window: made by the first test that asks, released after the last.
struct LibraryWindow : MainWindowRun {
    // OpenGL (llvmpipe) as for a user, unless a test asks for the software scene graph before
    // the window is made.
    static inline QSGRendererInterface::GraphicsApi graphicsApi = QSGRendererInterface::OpenGL;
    // The models show themselves to the desktop (MPRIS on the session bus) when a test asks
    // before the window is made.
    static inline bool sessionBus = false;
    // The models' clock, when a test asks for one of its own before the window is made.
    static inline std::shared_ptr<Scheduler> scheduler;

    MusicFolders folders;
    fs::path support = ZazidEvoz::testkit::makeTemporaryFolder("windowrun");

    LibraryWindow() {
        for (const Song& song : librarySongs())
            fs::copy_file(songFile(song), folders.library / (song.title + ".mp3"));
        folders.writeSnapshot();
        AppRuntime::Options options = windowRunOptions(support);
        options.model.music.supportFolder = folders.support;
        options.model.sessionBus = sessionBus;
        if (scheduler)
            options.model.scheduler = scheduler;
        AppRuntime::configure(std::move(options));
        if (graphicsApi != QSGRendererInterface::Software) {
            QQuickWindow::setSceneGraphBackend(QString());
            QQuickWindow::setGraphicsApi(graphicsApi);
        }
        open();
        pumpUntil([] { return AppRuntime::model().music()->tracks().size() == librarySongs().size(); });
    }
};

// A test on the process's window, with the ways a user reaches it.
class WindowRun : public WindowRunTest<LibraryWindow> {
protected:
    QQuickWindow& window() const { return *run->window; }

    // The library's track titled `title`, as the queue and the playlists hold it.
    ZazidEvoz::Station trackStation(const std::string& title) const {
        for (const auto& track : model->music()->tracks())
            if (track.title == title)
                return track.asStation();
        ADD_FAILURE() << "no track " << title;
        return {};
    }

    // The item named `name` once it is on screen (visible, inside the window), or null after
    // waiting for it.
    QQuickItem* shown(const std::string& name, std::chrono::milliseconds timeout = hangGuard) const {
        QQuickItem* item = nullptr;
        pumpUntil([&] { return (item = shownBelow(window().contentItem(), name.c_str())) != nullptr; },
                  timeout);
        return item;
    }

    // The first item named `name` below `root` that is on screen (views, menus and pop-ups).
    static QQuickItem* shownBelow(QObject* root, const char* name) {
        const QString wanted = QString::fromLatin1(name);
        return QmlKit::firstBelow(root, [&wanted](const QQuickItem& item) {
            return item.objectName() == wanted && isOnScreen(item);
        });
    }

    // Waits until the window has presented two frames from now: the first may have been synced
    // before the change, so the second is the one whose polish pass laid out everything the
    // change touched (a view's new rows and the layouts inside them).
    void waitForLayout() const {
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&window(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        window().update();
        EXPECT_TRUE(pumpUntil([&] {
            if (frames == 1)
                window().update();
            return frames >= 2;
        })) << "the window presented no frame";
        QObject::disconnect(counting);
    }

    // Waits until the pop-up that holds `item` has ended its entrance (Popup.opened), then for
    // the frame that shows it so.
    void waitForPopupOpened(QQuickItem* item) const {
        ASSERT_NE(popupOf(item), nullptr) << "not in a pop-up";
        ASSERT_NO_FATAL_FAILURE(waitForItsPopup(item));
        waitForLayout();
    }
    // Waits until the pop-up that holds `item`, if any, has opened.
    static void waitForItsPopup(QQuickItem* item) {
        QObject* popup = popupOf(item);
        if (popup != nullptr) {
            ASSERT_TRUE(pumpUntil([&] { return popup->property("opened").toBool(); }))
                << "the pop-up never opened";
        }
    }
    static QObject* popupOf(QQuickItem* item) {
        while (item != nullptr && !isA(*item, "QQuickPopupItem"))
            item = item->parentItem();
        return item != nullptr ? item->parent() : nullptr;
    }

    // Waits until `item` and every item above it are drawn at full opacity, the end of a fade
    // in, then for the frame that shows it so.
    void waitForFullOpacity(const QQuickItem* item) const {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            for (const QQuickItem* up = item; up != nullptr; up = up->parentItem())
                if (up->opacity() < 1)
                    return false;
            return true;
        })) << item->objectName().toStdString() << " never showed in full";
        waitForLayout();
    }

    // Waits until the toast on show has arrived, at full opacity and come down to its place, and
    // the one it took over from has gone.
    void waitForToastArrival() const {
        QQuickItem* host = QmlKit::child(window().contentItem(), "toastHost");
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            std::vector<QQuickItem*> toasts;
            for (QQuickItem* child : host->childItems())
                if (QmlKit::child(child, "toastText") != nullptr)
                    toasts.push_back(child);
            return toasts.size() == 1 && toasts.front()->opacity() == 1 && toasts.front()->y() == 0;
        })) << "no toast arrived";
        waitForLayout();
    }

    static bool isOnScreen(const QQuickItem& item) {
        if (!item.isVisible() || item.width() <= 0 || item.height() <= 0)
            return false;
        for (const QQuickItem* up = &item; up != nullptr; up = up->parentItem())
            if (up->opacity() <= 0)
                return false;
        return true;
    }

    static QPoint pointIn(const QQuickItem& item, QPointF at = {-1, -1}) {
        const QPointF local = at.x() < 0 ? QPointF(item.width() / 2, item.height() / 2) : at;
        return item.mapToScene(local).toPoint();
    }

    // The helpers that send mouse and key events return once the window has handled them (QTest
    // delivers them at once); what they bring about later a test waits for.
    void click(QQuickItem* item, QPointF at = {-1, -1}, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(item, nullptr);
        // An entry of a menu or a pop-up is clicked once its pop-up has opened and been laid out
        // (until then a press where the entry shows may fall outside the pop-up and close it).
        if (popupOf(item) != nullptr) {
            ASSERT_NO_FATAL_FAILURE(waitForPopupOpened(item));
        }
        QTest::mouseMove(&window(), pointIn(*item, at));
        QTest::mouseClick(&window(), button, {}, pointIn(*item, at));
    }
    void click(const std::string& name, QPointF at = {-1, -1}) {
        QQuickItem* item = shown(name);
        ASSERT_NE(item, nullptr) << name;
        click(item, at);
    }

    // Two clicks as one double click. Between them the window goes on as it does in the
    // fraction of a second a hand takes, until `between` holds; the second click still comes
    // within the double-click time of the first (the events carry their own timestamps).
    void doubleClick(QQuickItem* item, QPointF at, const std::function<bool()>& between) {
        ASSERT_NE(item, nullptr);
        const QPoint point = pointIn(*item, at);
        QTest::mouseMove(&window(), point);
        QTest::mouseClick(&window(), Qt::LeftButton, {}, point);
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        ASSERT_TRUE(pumpUntil(between));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, point);
        QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    }

    void typeText(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(&window(), c.toLatin1());
    }

    static bool isA(const QObject& object, const char* className) {
        for (const QMetaObject* meta = object.metaObject(); meta != nullptr; meta = meta->superClass())
            if (qstrcmp(meta->className(), className) == 0)
                return true;
        return false;
    }
};

} // namespace ZintraRadio::testkit
