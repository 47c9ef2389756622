// The software video surface on Qt Quick's software scene graph (offscreen, no OpenGL): libmpv
// draws generated two-colour clips from 127.0.0.1 into memory and the item paints them,
// opaque, upright and with rounded corners, also frames the window draws later than mpv waits
// for them; players swap in place and go in either order; the video stage shows its picture and
// lyric line this way too.
#include "app/media/VideoStageKit.hpp"

#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <gtest/gtest.h>

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;
using namespace std::chrono_literals;

namespace {

// Before the first window of the program, whichever suite comes first.
void useSoftwareSceneGraph() {
    static const bool chosen = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    (void)chosen;
}

class SoftwareSurface : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useSoftwareSceneGraph(); }
};

} // namespace

TEST_F(SoftwareSurface, DrawsTheClipOpaqueUprightAndRounded) {
    ClipSite site(splitClip("red", "blue"));
    VideoPlayer player(site.clipURL(), pictureOptions());
    SurfaceScene scene("SoftwareVideoSurface");
    ASSERT_TRUE(scene.exposed) << scene.kit.warnings.join('\n').toStdString();
    scene.surface->setProperty("cornerRadius", 18);

    scene.show(&player);
    player.play();
    ASSERT_TRUE(scene.drawsFrames(5));
    EXPECT_TRUE(scene.showsHalves(red, blue));
    keepPicture(scene.grab(), "surface-software");

    // The item alone, over nothing.
    const QSharedPointer<QQuickItemGrabResult> grabbed = scene.surface->grabToImage();
    ASSERT_TRUE(grabbed);
    bool ready = false;
    QObject::connect(grabbed.data(), &QQuickItemGrabResult::ready, [&] { ready = true; });
    ASSERT_TRUE(pumpUntil([&] { return ready; }));
    const QImage item = grabbed->image();
    ASSERT_EQ(item.size(), SurfaceScene::area.size());
    EXPECT_EQ(qAlpha(item.pixel(160, 45)), 255) << "mpv's padding byte never shows as alpha";
    EXPECT_EQ(qAlpha(item.pixel(40, 170)), 255);
    EXPECT_EQ(qAlpha(item.pixel(1, 1)), 0) << "the corner is cut round";
    EXPECT_EQ(qAlpha(item.pixel(318, 178)), 0);
    EXPECT_EQ(scene.contexts(), 1);
    EXPECT_TRUE(scene.kit.warnings.isEmpty()) << scene.kit.warnings.join('\n').toStdString();
}

TEST_F(SoftwareSurface, ThePictureTakesTheSoftwareSurfaceHere) {
    QmlKit kit;
    QQuickItem* picture = kit.create("import ZintraRadio\nVideoPicture { width: 160; height: 90 }");
    ASSERT_TRUE(picture) << kit.warnings.join('\n').toStdString();
    kit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&kit.window, hangGuardMilliseconds));
    ASSERT_TRUE(pumpUntil([&] { return picture->property("surface").value<QObject*>() != nullptr; }));
    EXPECT_STREQ(picture->property("surface").value<QObject*>()->metaObject()->className(),
                 "ZintraRadio::SoftwareVideoSurface");
}

TEST_F(SoftwareSurface, SwapsPlayersInPlace) {
    ClipSite first(splitClip("red", "blue")), second(splitClip("lime", "yellow"));
    VideoPlayer a(first.clipURL(), pictureOptions()), b(second.clipURL(), pictureOptions());
    SurfaceScene scene("SoftwareVideoSurface");
    ASSERT_TRUE(scene.exposed);
    swapsPlayersInPlace(scene, a, b, "surface-software-swapped");
}

TEST_F(SoftwareSurface, ShowsAFrameTheWindowDrawsLate) {
    // A window on a busy machine draws each frame later than mpv waits for it (0.2 s): mpv then
    // gives up on the frame, notes it dropped and makes it the one it shows. Staged here with a
    // clip that starts paused while the window draws nothing: mpv hands over its first frame
    // and then the same once more (a paused start redraws), and gives up on both. Drawn then,
    // the surface shows that frame and counts it.
    ClipSite site(splitClip("red", "blue"));
    VideoPlayer player(site.clipURL(), pictureOptions());
    SurfaceScene scene("SoftwareVideoSurface");
    ASSERT_TRUE(scene.exposed);
    scene.show(&player);
    // The render context is made as the window draws; the player hears of it by a queued call.
    ASSERT_TRUE(pumpUntil([&] { return scene.contexts() == 1; })) << scene.seen();
    ASSERT_TRUE(pumpPending());
    CoreReader core(player);
    player.play();
    player.pause();
    // No event is taken in until mpv has given up on both frames: the window draws nothing.
    ASSERT_TRUE(ZazidEvoz::testkit::waitUntil([&] { return core.number("frame-drop-count") >= 2; }))
        << "the player dropped " << core.text("frame-drop-count") << " frames";
    EXPECT_TRUE(scene.showsHalves(red, blue)) << scene.seen();
    EXPECT_TRUE(pumpUntil([&] { return scene.frames() >= 1; })) << "the frame drawn late is a new one";
}

TEST_F(SoftwareSurface, EndsEveryCoreInEitherOrder) {
    ClipSite site(splitClip("red", "blue"));
    for (const bool surfaceFirst : {false, true}) {
        SCOPED_TRACE(surfaceFirst ? "surface first" : "player first");
        auto player = std::make_unique<VideoPlayer>(site.clipURL(), pictureOptions());
        auto scene = std::make_unique<SurfaceScene>("SoftwareVideoSurface");
        ASSERT_TRUE(scene->exposed);
        scene->show(player.get());
        player->play();
        ASSERT_TRUE(scene->drawsFrames(3));
        if (surfaceFirst) {
            scene.reset();
            player->shutDown();
            player.reset();
        } else {
            player->shutDown();
            player.reset();
            EXPECT_EQ(scene->shown(), nullptr);
            scene.reset();
        }
        EXPECT_EQ(VideoPlayer::liveCount(), 0);
        EXPECT_TRUE(pumpUntil([] { return mpvThreads() == 0; })) << mpvThreads() << " mpv threads left";
    }
}

namespace {

class SoftwareStage : public VideoStageView {
protected:
    static void SetUpTestSuite() { useSoftwareSceneGraph(); }
};

} // namespace

TEST_F(SoftwareStage, ShowsThePictureAndTheLyricLine) {
    ui->setLyricsVisible(true);
    watch(timed);
    ASSERT_TRUE(playing());
    EXPECT_STREQ(find("videoSurface")->metaObject()->className(), "ZintraRadio::SoftwareVideoSurface");
    EXPECT_TRUE(pictureShows());
    ASSERT_TRUE(lyricsFound(timed.name));
    EXPECT_TRUE(pumpUntil([&] { return find("videoStrip")->opacity() == 1; }));
    keep("software");
}
