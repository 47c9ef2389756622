// The toast in the main window, met with the pointer: a toast stays while the pointer rests on
// it and goes in its time once the pointer has left; a deleted playlist's Undo can still be
// reached after an ordinary toast would have gone; entries of the queue passed over one after
// the other are named together in the toast on screen.
#include "WindowRunKit.hpp"
#include "state/MusicUI.hpp"

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;

namespace {

class ToastWindow : public WindowRun {
protected:
    // The toast view of the model's toast once it has arrived in its place, or null.
    QQuickItem* arrivedToast() const {
        QQuickItem* host = run->find("toastHost");
        QQuickItem* toast = nullptr;
        const bool arrived = pumpUntil([&] {
            toast = host->property("shown").value<QQuickItem*>();
            return toast != nullptr && model->toast() &&
                   toast->property("toast").toMap().value(QStringLiteral("id")).toString() ==
                       model->toast()->id.toString(QUuid::WithoutBraces) &&
                   toast->opacity() == 1 && toast->y() == 0;
        });
        return arrived ? toast : nullptr;
    }

    static QString shownText(QQuickItem* toast) {
        return QmlKit::child(toast, "toastText")->property("text").toString();
    }

    // Deletes the playlist from its page's red icon, as a user does.
    void deleteFromItsPage(const ZazidEvoz::Playlist& playlist) {
        show("music");
        ui->music()->open(MusicUI::Route::playlist(playlist.id));
        click("detailDelete");
        ASSERT_FALSE(listWithName(playlist.name)) << "deleted at once";
    }

    std::optional<ZazidEvoz::Playlist> listWithName(const std::string& name) const {
        for (const auto& playlist : model->music()->playlists())
            if (playlist.name == name)
                return playlist;
        return std::nullopt;
    }

    // Rests the pointer where toasts come, in the first line of their text.
    void restPointerWhereToastsCome() {
        QQuickItem* host = run->find("toastHost");
        QTest::mouseMove(&window(), host->mapToScene(QPointF(host->width() / 2, 18)).toPoint());
    }

    // A point of the window away from the toast and its controls.
    QPoint awayFromTheToast(QQuickItem* toast) const {
        const QPointF below = toast->mapToScene(QPointF(toast->width() / 2, toast->height() + 160));
        return below.toPoint();
    }
};

} // namespace

// The pointer rests on the toast well past its time: it stays. The pointer leaves: the toast goes
// by itself, and the playlist stays deleted. The models' time stands still until the test moves
// it on: however slowly a busy machine slides the toast in under the pointer, its time runs from
// when the pointer is on it.
TEST_F(ToastWindow, AToastStaysWhileThePointerRestsOnItAndGoesOnceItLeaves) {
    const auto clock = std::make_shared<ManualScheduler>();
    LibraryWindow::scheduler = clock;
    start();
    const auto playlist = model->music()->createPlaylist("Kept In Sight", {trackStation("Low Tide")});
    deleteFromItsPage(playlist);
    // At once, while the toast slides in.
    restPointerWhereToastsCome();
    QQuickItem* toast = arrivedToast();
    ASSERT_NE(toast, nullptr);
    QObject* hover = toast->findChild<QObject*>(QStringLiteral("toastHover"));
    ASSERT_NE(hover, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return hover->property("hovered").toBool(); }))
        << "the pointer is on the toast";
    // Longer than any toast lives by itself.
    clock->advance(11);
    ASSERT_TRUE(model->toast().has_value()) << "the toast went from under the pointer";
    EXPECT_EQ(shownText(toast), QStringLiteral("\u201CKept In Sight\u201D deleted"));
    run->grab("toasts-hovered-undo.png");

    QTest::mouseMove(&window(), awayFromTheToast(toast));
    ASSERT_TRUE(pumpUntil([&] { return !hover->property("hovered").toBool(); })) << "the pointer left";
    clock->advance(model->toast()->lifetime());
    EXPECT_TRUE(pumpUntil([&] {
        return !model->toast() && run->find("toastHost")->property("shown").value<QQuickItem*>() == nullptr;
    }));
    EXPECT_FALSE(listWithName("Kept In Sight"));
}

// The Undo of a deleted playlist, clicked later than an ordinary toast lives, brings it back.
// The models' time stands still until the test moves it on, so that a busy machine, however late
// it gets to the click, cannot let more time pass than an ordinary toast's.
TEST_F(ToastWindow, AToastWithUndoCanStillBeClickedAfterAnOrdinaryToastsTime) {
    const auto clock = std::make_shared<ManualScheduler>();
    LibraryWindow::scheduler = clock;
    start();
    const auto playlist =
        model->music()->createPlaylist("Second Thoughts", {trackStation("Pulse"), trackStation("Night Bus")});
    deleteFromItsPage(playlist);
    QQuickItem* toast = arrivedToast();
    ASSERT_NE(toast, nullptr) << "no toast";
    QTest::mouseMove(&window(), awayFromTheToast(toast));

    clock->advance(Toast{}.lifetime() + 1);
    ASSERT_TRUE(model->toast().has_value()) << "the Undo went before the pointer could reach it";
    click(QmlKit::child(toast, "toastAction"));
    const auto restored = listWithName("Second Thoughts");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->items, playlist.items);
    EXPECT_FALSE(model->toast()) << "the toast goes with its button";
    model->music()->deletePlaylist(*restored);
}

// Three files of a playlist went away: the queue passes over them one after the other, and the
// toast on screen names all three. It comes under the resting pointer, which keeps it. (The
// models' time stands still until the test moves it on, as above.)
TEST_F(ToastWindow, EntriesPassedOverOneAfterTheOtherAreAllNamedInTheToast) {
    const auto clock = std::make_shared<ManualScheduler>();
    LibraryWindow::scheduler = clock;
    start();
    auto& music = *model->music();
    const std::vector<std::string> gone = {"Neon Rain", "Afterglow", "Velvet Steps"};
    std::vector<ZazidEvoz::Station> items = {trackStation("Low Tide")};
    for (const auto& title : gone)
        items.push_back(trackStation(title));
    items.push_back(trackStation("Pulse"));
    const auto playlist = music.createPlaylist("Holes", items);
    const fs::path away = ZazidEvoz::testkit::makeTemporaryFolder("away");
    for (const auto& title : gone)
        fs::rename(run->folders.library / (title + ".mp3"), away / (title + ".mp3"));
    std::vector<std::string> errors;
    const QMetaObject::Connection toasts = QObject::connect(model, &AppModel::toastChanged, [&] {
        if (model->toast() && model->toast()->style == Toast::Style::error)
            errors.push_back(model->toast()->text);
    });
    // The last entry plays for two seconds only: that it played is noted as it happens.
    bool lastOnePlayed = false;
    const QMetaObject::Connection states = QObject::connect(model, &AppModel::stateChanged, [&] {
        lastOnePlayed = lastOnePlayed || (model->current() && model->current()->url == items.back().url &&
                                          model->stateName() == QLatin1String("playing"));
    });

    show("music");
    ui->music()->open(MusicUI::Route::playlist(playlist.id));
    click(shown("playlistItem0"), {200, 20});
    restPointerWhereToastsCome();
    ASSERT_TRUE(pumpUntil([&] { return lastOnePlayed; }))
        << (errors.empty() ? std::string("no toast") : errors.back());
    EXPECT_EQ(errors.size(), gone.size()) << "one toast for each, each naming those before it";

    // The last one stays under the pointer past its time, for the user to read.
    QQuickItem* toast = arrivedToast();
    ASSERT_NE(toast, nullptr);
    QObject* hover = toast->findChild<QObject*>(QStringLiteral("toastHover"));
    ASSERT_NE(hover, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return hover->property("hovered").toBool(); }))
        << "the pointer is on the toast";
    clock->advance(model->toast()->lifetime() + 1);
    ASSERT_TRUE(model->toast().has_value()) << "the toast went from under the pointer";
    const QString text = shownText(toast);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot play 3 entries."))) << text.toStdString();
    for (const auto& title : gone)
        EXPECT_TRUE(text.contains(QString::fromStdString(title)))
            << title << " is not named: " << text.toStdString();
    run->grab("toasts-passed-over.png");

    QObject::disconnect(toasts);
    QObject::disconnect(states);
    model->stop();
    QTest::mouseMove(&window(), awayFromTheToast(toast));
    model->closeToast();
    ui->music()->close();
    music.deletePlaylist(music.playlists().back());
    for (const auto& title : gone)
        fs::rename(away / (title + ".mp3"), run->folders.library / (title + ".mp3"));
    EXPECT_TRUE(pumpUntil([&] { return music.tracks().size() == librarySongs().size(); }));
}
