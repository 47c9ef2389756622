// Menu commands on a real model: Stop closes a video on the stage first and only then stops
// the engine; the favourite item needs a current item; the volume items stay within 0 ... 1.
#include "YouTubeKit.hpp"
#include "shell/ShellCommands.hpp"
#include "shell/ShellTray.hpp"
#include "state/UIState.hpp"

#include <gtest/gtest.h>

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;
using namespace std::chrono_literals;

namespace {

// Builds a UIState whose settings file sits in the test's own setup folder, with reduced motion
// switched off and a hooks callback that returns no value for any name it is asked about.
std::unique_ptr<UIState> makeUI(const AppSetup& setup) {
    UIState::Options options;
    options.settingsFile = QString::fromStdString((setup.folder / "ui.ini").string());
    options.reducedMotion = [] { return false; };
    options.hooks = [](std::string_view) { return std::optional<std::string>(); };
    return std::make_unique<UIState>(std::move(options));
}

} // namespace

TEST(MenuCommands, StopClosesTheVideoFirstAndThenStopsTheEngine) {
    ClipSite site;
    // The scripted yt-dlp knows only the id "a1", and the next line gives it a stream on the local
    // clip site, so watchVideo can open a real player without the network.
    ScriptedYtDlp ytdlp{{"a1"}};
    ytdlp.stream("a1", site.clipURL() + "?first");
    AppSetup setup;
    AppModel model{videoFreeOptions(setup)};
    auto ui = makeUI(setup);
    const Station radio = makeStation(ZazidEvoz::MediaKind::radio, "Radio", "http://127.0.0.1:9/radio");
    model.play(radio);
    auto video = makeStation(ZazidEvoz::MediaKind::youtube, "Artist - Video", youtubeLink("a1"));
    model.watchVideo(video);
    // The video player appears asynchronously, so the test pumps events until it exists; stopping
    // before that would test nothing about the stage.
    ASSERT_TRUE(pumpUntil([&] { return model.videoPlayer() != nullptr; }));

    // With a video on the stage, the first Stop only closes it and leaves the engine and its radio
    // item alone.
    runCommand({Command::stop}, model, *ui);
    EXPECT_FALSE(model.videoItem());
    EXPECT_EQ(model.current(), radio); // the transport keeps its item
    // With no video left, the same command now reaches the engine.
    runCommand({Command::stop}, model, *ui);
    // The engine reports its stop through the event queue.
    EXPECT_TRUE(pumpUntil([&] { return model.stateName() == QLatin1String("stopped"); }));
    EXPECT_EQ(model.current(), radio);
}

TEST(MenuCommands, FavouriteNeedsACurrentItemAndVolumeStaysInRange) {
    AppSetup setup;
    AppModel model{setup.options()};
    auto ui = makeUI(setup);
    // Nothing has been played, so there is no current item and the favourite command must leave
    // this copied list as it was.
    const auto favourites = model.library().favoriteURLs;
    runCommand({Command::favorite}, model, *ui);
    EXPECT_EQ(model.library().favoriteURLs, favourites);

    // One step is 0.05, so 0.98 would pass 1 and is held at 1; a second step from 1 stays at 1.
    model.setVolume(0.98f);
    runCommand({Command::volumeUp}, model, *ui);
    EXPECT_FLOAT_EQ(model.volume(), 1.0f);
    runCommand({Command::volumeUp}, model, *ui);
    EXPECT_FLOAT_EQ(model.volume(), 1.0f);
    // 0.03 minus one step is below zero and is held at 0.
    model.setVolume(0.03f);
    runCommand({Command::volumeDown}, model, *ui);
    EXPECT_FLOAT_EQ(model.volume(), 0.0f);

    // An unknown stored name counts as the first mode, so the next mode is "scope", as in the
    // next-mode rule of the shell rules test.
    model.setVisualizerMode("no such mode");
    runCommand({Command::nextMode}, model, *ui);
    EXPECT_EQ(model.visualizerMode(), "scope");
    // The module index is zero-based: index 3 is the fourth module, the one Ctrl+4 opens.
    runCommand({Command::module, 3}, model, *ui);
    EXPECT_EQ(ui->moduleName(), QLatin1String("history"));
    runCommand({Command::module, 7}, model, *ui); // no eighth module: nothing
    EXPECT_EQ(ui->moduleName(), QLatin1String("history"));
}

TEST(Tray, BothSymbolsAreDrawnFromTheIconFont) {
    for (const char* symbol : {"tornado", "dot.radiowaves.left.and.right"}) {
        // Each symbol is rendered at 64 by 64 pixels; the loop counts pixels with alpha above 128,
        // and more than 200 of the 4096 means a glyph was drawn rather than an empty image.
        const QImage image = ShellTray::symbolIcon(QString::fromLatin1(symbol)).pixmap(64, 64).toImage();
        ASSERT_FALSE(image.isNull()) << symbol;
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                lit += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(lit, 200) << symbol;
    }
    // A name the icon font does not know gives a null icon instead of a blank one.
    EXPECT_TRUE(ShellTray::symbolIcon(QStringLiteral("no.such.symbol")).isNull());
}
