// Keys sent to the real main window: single keys drive playback, modes, lyrics and cinema
// mode, a focused text field or an open menu keeps them, the modifier shortcuts work, and
// Ctrl+Q quits through the shutdown sequence.
#include "ShellFixture.hpp"
#include "ZazidEvoz/catalogue/LibraryStore.hpp"
#include "ZazidEvoz/platform/FaultInjection.hpp"
#include "ZazidEvoz/platform/FileURL.hpp"
#include "shell/AppEntry.hpp"
#include "shell/ShellCommands.hpp"
#include "state/AppRuntime.hpp"
#include "support/HeldPassage.hpp"
#include "support/Sandbox.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;
using namespace std::chrono_literals;

namespace {

class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(shell.window, nullptr) << shell.diagnostics();
        qApp->installEventFilter(&filter);
        shell.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window, hangGuardMilliseconds));
        ui.setBooting(false);
    }
    void TearDown() override { qApp->removeEventFilter(&filter); }

    void play() {
        model.play(model.library().stations.front());
        ASSERT_TRUE(pumpUntil([&] { return model.stateName() == QLatin1String("playing"); }))
            << model.failureText().toStdString();
    }
    // Keys and clicks reach the window at once, and what they change in the models is changed
    // when they return; only the engine's playback states come later, through the event queue.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(shell.window, key, modifiers);
    }
    void type(const std::string& text) {
        for (const char c : text)
            QTest::keyClick(shell.window, c);
    }
    void click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(shell.window, Qt::LeftButton, {}, centre);
    }
    bool waitForState(const char* state) {
        return pumpUntil([&] { return model.stateName() == QLatin1String(state); });
    }
    ShellFixture& shell = ShellFixture::get();
    AppModel& model = AppRuntime::model();
    UIState& ui = AppRuntime::ui();
    KeyFilter filter;
};

} // namespace

TEST_F(Keys, SpaceTogglesPlaybackAndVLAndEscapeDriveTheStage) {
    play();
    press(Qt::Key_Space);
    EXPECT_TRUE(waitForState("paused"));
    press(Qt::Key_Space);
    EXPECT_TRUE(pumpUntil([&] { return model.stateName() != QLatin1String("paused"); }));

    model.setVisualizerMode("warp");
    press(Qt::Key_V);
    EXPECT_EQ(model.visualizerMode(), "zintra");
    const bool lyrics = ui.lyricsVisible();
    press(Qt::Key_L);
    EXPECT_NE(ui.lyricsVisible(), lyrics);
    press(Qt::Key_L);

    ui.setCinema(true);
    press(Qt::Key_Escape);
    EXPECT_FALSE(ui.cinema());
}

TEST_F(Keys, ModifierShortcutsWorkFromTheWindow) {
    press(Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(model.visualizerMode(), "spectrum");
    ui.setPanelHidden(true);
    press(Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(ui.moduleName(), QLatin1String("history"));
    EXPECT_FALSE(ui.panelHidden());
    model.setVolume(0.98f);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(model.volume(), 1.0f);
    model.setVolume(0.03f);
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(model.volume(), 0.0f);
    const bool muted = model.muted();
    press(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(model.muted(), muted);
    press(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    model.setVolume(0.5f);
}

// Space pressed as the station starts: the stream's start, reported by its decoder, reaches
// the window after the pause. The test point holds the decoder between setting the start and
// posting it until the pause was posted. The window must show the pause, and the next Space
// resume.
TEST_F(Keys, SpaceAsAStationStartsPausesAndTheNextResumes) {
    model.stop();
    ASSERT_TRUE(waitForState("stopped"));
    const std::vector<int> before = ZazidEvoz::testkit::childProcesses();
    model.play(model.library().stations.front());
    ZazidEvoz::testkit::HeldPassage held(ZazidEvoz::platform::TestPoint::StateReport);
    ASSERT_TRUE(pumpUntil([&] { return held.isHeld(); })) << model.failureText().toStdString();
    std::vector<int> decoders;
    for (const int child : ZazidEvoz::testkit::childProcesses())
        if (std::find(before.begin(), before.end(), child) == before.end())
            decoders.push_back(child);
    ASSERT_FALSE(decoders.empty());
    EXPECT_EQ(model.stateName(), QLatin1String("buffering"));
    press(Qt::Key_Space);
    held.release();
    // The paused station's decoder is reaped once its thread, past its post, has ended.
    ASSERT_TRUE(pumpUntil([&] {
        const std::vector<int> children = ZazidEvoz::testkit::childProcesses();
        return std::none_of(decoders.begin(), decoders.end(), [&](int decoder) {
            return std::find(children.begin(), children.end(), decoder) != children.end();
        });
    }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(model.stateName().toStdString(), "paused") << "the window shows the start that came late";
    press(Qt::Key_Space);
    EXPECT_TRUE(waitForState("playing")) << "the second Space did not resume";
}

TEST_F(Keys, ATextFieldKeepsWhatIsTypedAndAnOpenMenuKeepsItsKeys) {
    play();
    model.setVisualizerMode("scope");
    const auto current = model.current();
    // The station filter, focused by its shortcut.
    ui.show(QStringLiteral("stations"));
    QQuickItem* filter = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (filter = shell.find("stationsFilter")) != nullptr; }));
    auto* input = filter->property("input").value<QQuickItem*>();
    ASSERT_NE(input, nullptr);
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return input->hasActiveFocus(); }));
    press(Qt::Key_Space);
    press(Qt::Key_V);
    press(Qt::Key_L);
    press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(filter->property("text").toString(), QStringLiteral(" vl"));
    // Only to show that nothing paused: a pause would come back from the engine in this time.
    pumpFor(300ms);
    EXPECT_EQ(model.stateName(), QLatin1String("playing"));
    EXPECT_EQ(model.visualizerMode(), "scope");
    EXPECT_EQ(model.current(), current); // Ctrl+Right moved the caret, not the station
    shell.grab("keys-typed-into-filter.png");
    filter->setProperty("text", QString());
    input->setFocus(false);
    ASSERT_FALSE(hasTextFocus(*shell.window));

    QObject* menu = shell.window->findChild<QObject*>(QStringLiteral("playbackMenu"));
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(pumpUntil([&] { return menu->property("opened").toBool(); }));
    press(Qt::Key_Space);
    // Only to show that the menu kept the key: a pause would come back from the engine in this time.
    pumpFor(300ms);
    EXPECT_EQ(model.stateName(), QLatin1String("playing"));
    shell.grab("menu-playback.png");
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(pumpUntil([&] { return !menu->property("visible").toBool(); }));
    ASSERT_FALSE(hasTextFocus(*shell.window));
    press(Qt::Key_Space);
    EXPECT_TRUE(waitForState("paused"));
}

// Once a field's action is done (a row of its results chosen, Return pressed) the keyboard is
// the window's again: Space pauses instead of typing a blank into the field.
TEST_F(Keys, AFieldGivesTheKeyboardBackOnceItsActionIsDone) {
    model.stop();
    ui.show(QStringLiteral("stations"));
    QQuickItem* filter = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (filter = shell.find("stationsFilter")) != nullptr; }));
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return hasTextFocus(*shell.window); }));
    type("local");
    QQuickItem* row = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] { return (row = shell.find("stationRow_" + shell.streamURL)) != nullptr && row->isVisible(); }));
    click(row);
    ASSERT_TRUE(waitForState("playing")) << model.failureText().toStdString();
    EXPECT_FALSE(hasTextFocus(*shell.window));
    press(Qt::Key_Space);
    EXPECT_TRUE(waitForState("paused"));
    EXPECT_EQ(filter->property("text").toString(), QStringLiteral("local"));
    filter->setProperty("text", QString());

    // A link pasted into the stage's field and sent with Return.
    model.stop();
    ASSERT_TRUE(waitForState("stopped"));
    press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return hasTextFocus(*shell.window); }));
    QQuickItem* link = shell.find("linkField");
    ASSERT_NE(link, nullptr);
    QGuiApplication::clipboard()->setText(QString::fromStdString(shell.streamURL));
    press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(link->property("text").toString().toStdString(), shell.streamURL);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForState("playing")) << model.failureText().toStdString();
    EXPECT_FALSE(hasTextFocus(*shell.window));
    press(Qt::Key_Space);
    EXPECT_TRUE(waitForState("paused"));
    EXPECT_EQ(link->property("text").toString(), QString());

    // A press inside the field (its symbol, its clear button) keeps the keyboard there.
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return hasTextFocus(*shell.window); }));
    type("x");
    click(QmlKit::child(filter, "fieldClear"));
    EXPECT_TRUE(hasTextFocus(*shell.window));
    EXPECT_EQ(filter->property("text").toString(), QString());
    press(Qt::Key_Escape);
}

TEST_F(Keys, ASearchRequestFocusesOnlyThePanelShownAtTheTime) {
    play();
    press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(ui.moduleName(), QLatin1String("discover"));
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return hasTextFocus(*shell.window); }));
    press(Qt::Key_Escape);
    ASSERT_FALSE(hasTextFocus(*shell.window));
    // The stations panel comes with its filter unfocused, so Space pauses.
    press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return shell.find("stationsFilter") != nullptr; }));
    EXPECT_FALSE(hasTextFocus(*shell.window));
    press(Qt::Key_Space);
    EXPECT_TRUE(waitForState("paused"));
    EXPECT_EQ(shell.find("stationsFilter")->property("text").toString(), QString());
}

TEST_F(Keys, AnyKeyOnlyEndsTheSplash) {
    play();
    ui.setBooting(true);
    press(Qt::Key_Space);
    EXPECT_FALSE(ui.booting());
    // Only to show that nothing paused: a pause would come back from the engine in this time.
    pumpFor(300ms);
    EXPECT_EQ(model.stateName(), QLatin1String("playing"));
}

// A folder's path pasted where a link goes, as typed or as a file address (what a file
// manager copies), says that it is a folder, and what played goes on. (Before the test that quits.)
TEST_F(Keys, AFolderPastedAsALinkSaysItIsAFolderAndWhatPlaysGoesOn) {
    play();
    const auto playing = model.current();
    ASSERT_TRUE(playing);
    std::vector<std::string> errors;
    const auto watch = QObject::connect(&model, &AppModel::toastChanged, [&] {
        if (model.toast() && model.toast()->style == Toast::Style::error)
            errors.push_back(model.toast()->text);
    });
    // Ctrl+L, Ctrl+V, Return; the first error toast that follows.
    const auto pasteLink = [&](const std::string& link) {
        errors.clear();
        press(Qt::Key_L, Qt::ControlModifier);
        EXPECT_TRUE(pumpUntil([&] { return hasTextFocus(*shell.window); }));
        QGuiApplication::clipboard()->setText(QString::fromStdString(link));
        press(Qt::Key_V, Qt::ControlModifier);
        press(Qt::Key_Return);
        EXPECT_TRUE(pumpUntil([&] { return !errors.empty(); })) << model.stateName().toStdString();
        return errors.empty() ? std::string() : errors.front();
    };

    const auto folder = ZazidEvoz::testkit::makeTemporaryFolder("Pasted Folder");
    for (const std::string& link : {folder.string(), ZazidEvoz::platform::fileURLFromPath(folder.string())}) {
        SCOPED_TRACE(link);
        const std::string said = pasteLink(link);
        EXPECT_EQ(said, "Cannot play \u201C" + link +
                            "\u201D. It is a folder, not a station, video or file that plays.");
        // The toast on screen shows all of it.
        const QString whole = QString::fromStdString(said);
        EXPECT_TRUE(pumpUntil([&] {
            return QmlKit::firstBelow(shell.window->contentItem(), [&](const QQuickItem& item) {
                       return item.objectName() == QLatin1String("toastText") && item.isVisible() &&
                              item.property("text").toString() == whole;
                   }) != nullptr;
        })) << "the toast cuts its text";
        ASSERT_TRUE(model.current());
        EXPECT_EQ(model.current()->url, playing->url) << "what played is still current";
        EXPECT_EQ(model.stateName().toStdString(), "playing");
    }

    // A file pasted as its path is there, though it holds no sound.
    const auto notes = folder / "notes.txt";
    std::ofstream(notes) << "not a song\n";
    EXPECT_EQ(pasteLink(notes.string()),
              "Cannot play \u201C" + notes.string() + "\u201D. Not a playable audio file.");
    QObject::disconnect(watch);
}

TEST_F(Keys, CtrlQQuitsThroughTheShutdownSequence) {
    play();
    model.startRecording();
    ASSERT_TRUE(pumpUntil([&] { return model.isRecording(); }));
    model.setVolume(0.35f); // a debounced save is still pending when the key comes
    connectShutdown(*QCoreApplication::instance());
    QTimer::singleShot(0, shell.window,
                       [this] { QTest::keyClick(shell.window, Qt::Key_Q, Qt::ControlModifier); });
    // A key that did nothing; the shutdown itself may take long on a busy machine.
    QTimer::singleShot(hangGuardMilliseconds, qApp, [] { QCoreApplication::exit(3); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(model.isRecording());
    // The engine reports the stop through the event queue.
    EXPECT_TRUE(pumpUntil([&] { return model.stateName() == QLatin1String("stopped"); }));
    const auto saved = ZazidEvoz::LibraryStore(shell.support).load();
    EXPECT_FLOAT_EQ(saved.volume, 0.35f);
    EXPECT_EQ(saved.lastPlayedURL.value_or(""), shell.streamURL);
}
