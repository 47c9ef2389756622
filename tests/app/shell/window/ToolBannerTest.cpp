// The tool banner: which tools it names, its install hint and its two buttons; how long toast
// texts are cut, the rail's download badge, copying to the clipboard and showing a toast's file.
#include "ShellFixture.hpp"
#include "shell/Shell.hpp"
#include "shell/ShellRules.hpp"
#include "state/AppRuntime.hpp"
#include "support/Sandbox.hpp"
#include "system/FileManager.hpp"

#include <QClipboard>
#include <QDBusConnection>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The desktop's file manager as seen on the session bus: it only notes what it was asked.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Holds only the URIs of the latest ShowItems call; the test polls for it to become non-empty
    // to learn that the bus call arrived.
    QStringList shown;

public Q_SLOTS:
    // Becomes a bus method through ExportAllSlots when the object is registered; the second
    // argument is ignored.
    void ShowItems(const QStringList& uris, const QString&) { shown = uris; }
};

} // namespace

// The third flag makes missingTools name both tools even when both are present; ffmpeg always
// comes before yt-dlp, and nothing missing gives an empty string.
TEST(ToolBanner, NamesTheMissingToolsInOrder) {
    const struct {
        bool ffmpeg, ytdlp, fake;
        const char* text;
    } cases[] = {
        {true, true, false, ""},
        {false, true, false, "ffmpeg"},
        {true, false, false, "yt-dlp"},
        {false, false, false, "ffmpeg + yt-dlp"},
        {true, true, true, "ffmpeg + yt-dlp"}, // the hook names both even when both are there
    };
    for (const auto& c : cases)
        EXPECT_EQ(missingTools(c.ffmpeg, c.ytdlp, c.fake), c.text);
}

TEST(ToolBanner, ShowsTheHintAndOffersCopyAndRecheck) {
    auto& shell = ShellFixture::get();
    // The same engine as the window: the banner is part of the module.
    QQmlComponent component(shell.engine.get());
    // Only hasYtDlp is set, and the expected text names only yt-dlp, so with the other properties
    // at their defaults only yt-dlp counts as missing.
    component.setData("import QtQuick\nimport ZintraRadio\nToolBanner { width: 386; hasYtDlp: false }",
                      QUrl(QStringLiteral("qrc:/shell-test/Banner.qml")));
    // The unique_ptr owns the banner, because setParentItem below sets only its visual parent, so
    // the banner is deleted when the test ends.
    std::unique_ptr<QObject> object(component.create());
    auto* banner = qobject_cast<QQuickItem*>(object.get());
    ASSERT_NE(banner, nullptr) << component.errorString().toStdString();
    // Parenting to the window's content item makes the banner drawn and clickable; z 100 keeps it
    // above the shell's own items so the clicks reach its buttons.
    banner->setParentItem(shell.window->contentItem());
    banner->setZ(100);
    EXPECT_EQ(QmlKit::child(banner, "toolBannerText")->property("text").toString(),
              qtTrId("tools.missing").arg(QStringLiteral("yt-dlp")));
    // The hint installs both packages even though only yt-dlp is missing here.
    EXPECT_EQ(QmlKit::child(banner, "installHint")->property("text").toString(),
              QStringLiteral("sudo apt install ffmpeg yt-dlp"));
    EXPECT_TRUE(QmlKit::child(banner, "installHint")->property("selectByMouse").toBool());
    QSignalSpy copy(banner, SIGNAL(copyRequested()));
    QSignalSpy recheck(banner, SIGNAL(recheckRequested()));
    // Each button is clicked at its centre, mapped to scene coordinates because mouseClick takes
    // positions in the window.
    for (const char* name : {"copyInstallCommand", "recheckTools"}) {
        QQuickItem* button = QmlKit::child(banner, name);
        QTest::mouseClick(shell.window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }
    // Each signal fires exactly once, so a click on one button does not also trigger the other.
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(recheck.count(), 1);
}

TEST(ToastText, TextBeyondTwoLinesIsCutInTheMiddleAtACharacterBoundary) {
    QFont font;
    font.setPixelSize(13);
    const qreal width = 200;
    const QFontMetricsF metrics(font);
    // Lays the text out in the 200-pixel box, wrapping anywhere, and accepts heights below 2.5
    // line spacings: two lines pass, three fail.
    const auto fitsTwoLines = [&](const QString& text) {
        const QRectF box = metrics.boundingRect(QRectF(0, 0, width, 1000), Qt::TextWrapAnywhere, text);
        return box.height() < 2.5 * metrics.lineSpacing();
    };
    const QChar ellipsis(0x2026);
    // Short and empty texts come back unchanged, with no ellipsis added.
    EXPECT_EQ(middleCut(QStringLiteral("Saved"), font, width, 2), QStringLiteral("Saved"));
    EXPECT_EQ(middleCut(QString(), font, width, 2), QString());

    const QString sentence =
        QStringLiteral("Recording saved as Morning Talk with a name that runs far longer "
                       "than two lines of a toast could ever hold, 2024-05-01.mp3");
    // 123 characters with no spaces, so the cut cannot rely on word breaks.
    const QString word = QString(120, QLatin1Char('x')) + QStringLiteral("END");
    // Three emoji joined by two ZWJs, each emoji a surrogate pair, so family.size() is 8 and the
    // 60 repeats are 480 UTF-16 units.
    const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");
    const QString families = family.repeated(60);
    for (const QString& text : {sentence, word, families}) {
        SCOPED_TRACE(text.toStdString());
        const QString shown = middleCut(text, font, width, 2);
        EXPECT_TRUE(fitsTwoLines(shown)) << shown.toStdString();
        // Exactly one ellipsis, never first or last; the sides are trimmed because the cut may
        // leave a space beside it, then checked as a prefix and a suffix of the original.
        EXPECT_EQ(shown.count(ellipsis), 1);
        const auto at = shown.indexOf(ellipsis);
        EXPECT_GT(at, 0); // something of the start is kept, and of the end
        EXPECT_LT(at, shown.size() - 1);
        EXPECT_TRUE(text.startsWith(shown.left(at).trimmed()));
        EXPECT_TRUE(text.endsWith(shown.mid(at + 1).trimmed()));
    }
    // Emoji sequences are kept whole on both sides of the cut.
    const QString shown = middleCut(families, font, width, 2);
    const auto at = shown.indexOf(ellipsis);
    // Both sides must be whole families: an ellipsis at index 40 needs a head of exactly 5
    // families, so no surrogate pair or joined sequence was split.
    EXPECT_EQ(shown.left(at), family.repeated(at / family.size()));
    EXPECT_EQ(shown.mid(at + 1), family.repeated((shown.size() - at - 1) / family.size()));
}

TEST(RailBadge, CountsOnlyDownloadsStillAtWork) {
    // Only converting and running count; done, failed, cancelled and an empty list give 0.
    EXPECT_EQ(activeDownloadCount({}), 0);
    EXPECT_EQ(activeDownloadCount({"converting", "running", "done"}), 2);
    EXPECT_EQ(activeDownloadCount({"done", "failed", "cancelled"}), 0);
}

TEST(Clipboard, CopyPutsTheTextOnTheClipboardAndConfirmsWithAToast) {
    // Called for its side effect of setting up the fixture; the returned reference is unused.
    ShellFixture::get();
    auto* shell = Shell::create(nullptr, nullptr);
    for (const char* text : {"first", "second"}) {
        // Closing the toast first makes the check see the toast raised by this copy, not one left
        // from the previous round.
        AppRuntime::model().closeToast();
        shell->copy(QString::fromLatin1(text));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(text));
        ASSERT_TRUE(AppRuntime::model().toast().has_value());
        EXPECT_EQ(AppRuntime::model().toast()->style, Toast::Style::info);
        EXPECT_EQ(QString::fromStdString(AppRuntime::model().toast()->text), qtTrId("toast.copied"));
    }
}

TEST(RevealFile, AsksTheFileManagerOrOpensTheFolderWithoutAShell) {
    ShellFixture::get();
    // Names a shell would run something for, if one ever saw them.
    const fs::path root = ZazidEvoz::testkit::makeTemporaryFolder("reveal");
    // If any path went through a shell, the $() or backtick parts would run touch and create a
    // file named pwned, which the end of the test looks for.
    const fs::path folder = root / "we ird;$(touch pwned)'\"`touch pwned`";
    fs::create_directories(folder);
    const fs::path file = folder / "a b;$(touch pwned).mp3";
    std::ofstream(file) << "x";
    const QString fileName = QString::fromStdString(file.string());

    // A file manager on the session bus is asked to show the file itself.
    FakeFileManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    const QString path = QStringLiteral("/org/freedesktop/FileManager1");
    // The object is registered before the name is taken, so a call arriving as soon as the service
    // exists finds the method.
    ASSERT_TRUE(bus.registerObject(path, &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(service));
    EXPECT_TRUE(revealFile(file));
    // The bus call is asynchronous; pumpUntil runs the event loop until the fake records it.
    ASSERT_TRUE(pumpUntil([&] { return !manager.shown.isEmpty(); }));
    ASSERT_EQ(manager.shown.size(), 1);
    EXPECT_EQ(QUrl(manager.shown.first()).toLocalFile(), fileName);
    // With the service gone, the next revealFile finds no file manager and falls back to the
    // opener.
    bus.unregisterService(service);
    bus.unregisterObject(path);

    // Without one, the desktop's opener gets the folder as one argument.
    const fs::path bin = root / "bin";
    const fs::path record = root / "opened";
    fs::create_directories(bin);
    // The stub writes the argument count and then each argument on its own line to a .part file,
    // then renames it, so the polling below never reads a half-written record.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string()
                                    << ".part' && mv '" << record.string() << ".part' '" << record.string()
                                    << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const QByteArray oldPath = qgetenv("PATH");
    // Putting bin first in PATH makes revealFile find this stub before any real xdg-open.
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ':' + oldPath);
    EXPECT_TRUE(revealFile(file));
    const bool opened = pumpUntil([&] { return fs::exists(record); });
    // PATH is restored before the assertion, since a failed ASSERT returns at once and would leave
    // it changed.
    qputenv("PATH", oldPath);
    ASSERT_TRUE(opened);
    QFile lines(QString::fromStdString(record.string()));
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    const QStringList arguments =
        QString::fromUtf8(lines.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly two lines, a count of 1 and one argument, show the folder path was passed whole and
    // not split at its spaces.
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0], QStringLiteral("1"));
    // The opener gets the folder, not the file, as a file URL that decodes back to the exact path.
    EXPECT_EQ(QUrl(arguments[1]).toLocalFile(), QString::fromStdString(folder.string()));
    // Nothing ran the names.
    for (const fs::path& place : {fs::current_path(), root, folder})
        EXPECT_FALSE(fs::exists(place / "pwned")) << place;
}

#include "ToolBannerTest.moc"
