// The four file and folder dialogs of the window, opened from their menus and buttons and
// driven through Qt Quick's own dialog as a user drives it (the path typed into its field, its
// buttons clicked): what is chosen reaches the models, Cancel changes nothing, any path typed
// leaves the dialog in a folder that is there, and where the dialog's QML cannot load the
// window says so instead of crashing. The dialogs are readable
// (measured on screen), the save dialog says Save and asks before it replaces a file, and each
// starts in a folder that fits it.
#include "WindowRunKit.hpp"
#include "ZazidEvoz/catalogue/PlaylistImporter.hpp"
#include "ZazidEvoz/core/MediaFolders.hpp"
#include "ZazidEvoz/platform/FileURL.hpp"
#include "state/MusicUI.hpp"
#include "support/Sandbox.hpp"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QSignalSpy>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace ZintraRadio;
using namespace ZintraRadio::testkit;

namespace {

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new ReleaseRun<LibraryWindow>);

std::vector<std::string> stationURLs(const AppModel& model) {
    std::vector<std::string> urls;
    for (const auto& station : model.library().stations)
        urls.push_back(station.url);
    return urls;
}

bool processHasLoaded(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

// `target` holds links to what `source` holds, except `excluded` (a path below `source`).
void linkAllBut(const fs::path& source, const fs::path& target, const fs::path& excluded) {
    const auto first = *excluded.begin();
    for (const auto& entry : fs::directory_iterator(source)) {
        const auto name = entry.path().filename();
        if (name != first) {
            fs::create_symlink(entry.path(), target / name);
        } else if (excluded != first) {
            fs::create_directories(target / name);
            linkAllBut(entry.path(), target / name, excluded.lexically_relative(first));
        }
    }
}

std::string fileText(const fs::path& file) {
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The station links of an M3U file, in order.
std::vector<std::string> urlsIn(const fs::path& file) {
    std::vector<std::string> urls;
    for (const auto& station : ZazidEvoz::PlaylistImporter::parseM3U(fileText(file)))
        urls.push_back(station.url);
    return urls;
}

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text as drawn in `area` of a picture: the commonest colour there is the
// ground, the pixel that stands out most from it the ink (the cores of its letters).
double textContrast(const QImage& picture, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    if (counts.empty())
        return 0;
    const QColor ground(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first);
    double best = 1;
    for (const auto& [pixel, count] : counts)
        best = std::max(best, contrast(ground, QColor(pixel)));
    return best;
}

// Allocations of this thread stay out of the leak check while one lives.
struct LeakCheckPaused {
#if defined(__SANITIZE_ADDRESS__)
    LeakCheckPaused() { __lsan_disable(); }
    ~LeakCheckPaused() { __lsan_enable(); }
#else
    LeakCheckPaused() = default;
#endif
    LeakCheckPaused(const LeakCheckPaused&) = delete;
    LeakCheckPaused& operator=(const LeakCheckPaused&) = delete;
};

class Dialogs : public WindowRun {
protected:
    // The dialog on screen (Qt's own, drawn in the window), or null.
    QObject* dialogOnScreen() {
        QQuickItem* bar = dialogPathBar();
        return bar ? bar->property("dialog").value<QObject*>() : nullptr;
    }
    QString folderShown() {
        QObject* dialog = dialogOnScreen();
        return dialog ? dialog->property("currentFolder").toUrl().toLocalFile() : QString();
    }
    static QRect sceneRect(const QQuickItem& item) {
        return item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).toRect();
    }
    static bool clippedOut(const QQuickItem& item, const QRect& area) {
        for (const QQuickItem* up = item.parentItem(); up != nullptr; up = up->parentItem())
            if (up->clip() && !sceneRect(*up).contains(area))
                return true;
        return false;
    }

    // The pop-up that holds the dialog on screen, or null.
    QQuickItem* dialogPopup() {
        QQuickItem* popup = dialogPathBar();
        while (popup != nullptr && !isA(*popup, "QQuickPopupItem"))
            popup = popup->parentItem();
        return popup;
    }

    // Every text of the dialog on screen that a user has to read, with its contrast as drawn:
    // the title, the path bar's folders, each visible row (the selected one included), the
    // labels and the buttons of the footer. Fails where one is below 4.5:1.
    void expectReadable(const std::string& picture, bool withSelectedRow) {
        QQuickItem* popup = dialogPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_NO_FATAL_FAILURE(waitForPopupOpened(popup));
        const QImage image = window().grabWindow();
        image.save(QString::fromStdString((run->artefacts / picture).string()));
        int texts = 0;
        bool selectedRow = false;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (!child->isVisible() || child->opacity() <= 0)
                    continue;
                const bool label = (isA(*child, "QQuickText") || isA(*child, "QQuickTextInput")) &&
                                   !child->property("text").toString().isEmpty();
                const QRect area = sceneRect(*child);
                // Disabled controls are drawn faint on purpose; rows scrolled out are clipped.
                if (label && child->isEnabled() && area.width() > 2 && area.height() > 2 &&
                    !clippedOut(*child, area)) {
                    ++texts;
                    const double ratio = textContrast(image, area);
                    EXPECT_GE(ratio, 4.5) << "'" << child->property("text").toString().toStdString() << "' at "
                                          << area.x() << "," << area.y() << " in " << picture;
                    for (QQuickItem* up = child; up != popup; up = up->parentItem())
                        if (isA(*up, "QQuickAbstractButton") && up->property("highlighted").toBool())
                            selectedRow = true;
                }
                walk(child);
            }
        };
        walk(popup);
        EXPECT_GE(texts, 4) << picture;
        if (withSelectedRow) {
            EXPECT_TRUE(selectedRow) << "a selected row was measured in " << picture;
        }
    }

    // A folder with a few playlists, one of them imported through the dialog: the next import
    // dialog starts there, its list full and that file selected.
    fs::path importOnce() {
        const fs::path folder = ZazidEvoz::testkit::makeTemporaryFolder("lists");
        for (const char* name : {"a-evening.m3u", "b-morning.pls", "c-night.m3u"})
            std::ofstream(folder / name) << "#EXTM3U\n#EXTINF:-1,Evening\nhttp://127.0.0.1:9/" << name << "\n";
        openStationsMenu("menuImportFile");
        enterPath(folder / "b-morning.pls");
        EXPECT_TRUE(waitForNoDialog());
        return folder;
    }
    // Opens the tag editor on the track and its Choose Cover dialog; gives the track's file.
    fs::path openCoverDialog(const char* title) {
        show("music");
        const auto& tracks = model->music()->tracks();
        const auto song = std::find_if(tracks.begin(), tracks.end(),
                                       [&](const auto& track) { return track.title == title; });
        EXPECT_NE(song, tracks.end());
        if (song == tracks.end())
            return {};
        const fs::path path = song->path;
        ui->music()->setEditing(*song);
        click("tagChooseCover");
        return path;
    }
    void cancelDialog() {
        pressDialogButton(QStringLiteral("Cancel"));
        ASSERT_TRUE(waitForNoDialog());
    }

    // The row of the dialog's list that shows `name`, once it is there.
    QQuickItem* dialogRow(const QString& name) {
        QQuickItem* row = nullptr;
        pumpUntil(
            [&] {
                QQuickItem* popup = dialogPopup();
                row = popup ? QmlKit::firstBelow(popup,
                                                 [&](const QQuickItem& item) {
                                                     return item.objectName().startsWith(
                                                                QLatin1String("folderDialogDelegate")) &&
                                                            item.property("fileName").toString() == name &&
                                                            isOnScreen(item);
                                                 })
                            : nullptr;
                return row != nullptr;
            });
        EXPECT_NE(row, nullptr) << "no row " << name.toStdString();
        return row;
    }
    // The name on the row the dialog's list shows as picked, if any.
    std::optional<QString> highlightedRow() {
        QQuickItem* popup = dialogPopup();
        QQuickItem* row = popup ? QmlKit::firstBelow(popup,
                                                     [](const QQuickItem& item) {
                                                         return item.objectName().startsWith(
                                                                    QLatin1String("folderDialogDelegate")) &&
                                                                item.property("highlighted").toBool() &&
                                                                isOnScreen(item);
                                                     })
                                : nullptr;
        if (row == nullptr)
            return std::nullopt;
        return row->property("fileName").toString();
    }
    // Goes into the folder of that row with a double click, as a user does, and waits for the
    // rows of its subfolders.
    void enterByDoubleClick(const QString& name) {
        const QString before = folderShown();
        doubleClick(dialogRow(name), {-1, -1}, [] { return true; });
        ASSERT_TRUE(pumpUntil([&] { return folderShown() != before; })) << "into " << name.toStdString();
        ASSERT_TRUE(waitForRows()) << "the rows of " << name.toStdString();
    }
    // Waits until the dialog's list shows rows of the folder the dialog shows.
    bool waitForRows() {
        return pumpUntil([&] {
            QQuickItem* popup = dialogPopup();
            return popup && QmlKit::firstBelow(popup, [&](const QQuickItem& item) {
                                const QFileInfo row(item.property("file").toUrl().toLocalFile());
                                return item.objectName().startsWith(QLatin1String("folderDialogDelegate")) &&
                                       isOnScreen(item) && row.absolutePath() == folderShown();
                            }) != nullptr;
        });
    }

    void openStationsMenu(const std::string& entry) {
        if (ui->moduleName() != QLatin1String("stations"))
            show("stations");
        click("stationsMore");
        click(entry);
    }
    void openManageMenu(const std::string& entry) {
        if (ui->moduleName() != QLatin1String("music"))
            show("music");
        ui->music()->close();
        click("browserManage");
        click(entry);
    }
};

} // namespace

// A file dialog whose QML cannot load (its folder list module missing) says so in a toast; the
// menus stay usable.
TEST_F(Dialogs, ADialogThatCannotLoadSaysSoInsteadOfCrashing) {
    // Qt keeps a module it has loaded for the life of the process, whatever the import paths of
    // a later engine say; ctest runs each test in a process of its own.
    if (processHasLoaded("libqmlfolderlistmodelplugin"))
        GTEST_SKIP() << "the folder list module is loaded in this process already";
    start();
    // An engine whose module folder lacks the folder list module: the installed modules but
    // that one, by links.
    const fs::path modules = ZazidEvoz::testkit::makeTemporaryFolder("qml-modules");
    linkAllBut(QLibraryInfo::path(QLibraryInfo::QmlImportsPath).toStdString(), modules,
               "Qt/labs/folderlistmodel");
    QmlKit kit;
    QStringList paths = kit.engine.importPathList();
    paths.removeAll(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    paths.prepend(QString::fromStdString(modules.string()));
    kit.engine.setImportPathList(paths);
    // The views of that engine in the main window, over its own (a window of their own would
    // bring a second renderer, whose node records Qt 6.4 leaves at exit).
    QQmlComponent component(&kit.engine);
    component.setData(R"(
        import QtQuick
        import ZintraRadio
        Item {
            z: 1000
            StationsPanel { width: 430; height: parent.height }
            MusicBrowser { x: 430; width: parent.width - 430; height: parent.height }
        })",
                      QUrl(QStringLiteral("qrc:/windowrun/Views.qml")));
    std::unique_ptr<QQuickItem> views(
        qobject_cast<QQuickItem*>(component.beginCreate(kit.engine.rootContext())));
    ASSERT_NE(views, nullptr) << component.errorString().toStdString();
    views->setParentItem(window().contentItem());
    component.completeCreate();
    views->setSize(window().contentItem()->size());
    show("favorites"); // whose panel and stage hold neither of these views
    ui->music()->close();

    const auto pressIn = [&](const char* name) {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (item = shownBelow(window().contentItem(), name)) != nullptr; }))
            << name;
        click(item);
    };
    std::vector<QUuid> toasts;
    const auto expectToast = [&](const char* opened) {
        SCOPED_TRACE(opened);
        ASSERT_TRUE(pumpUntil([&] {
            return model->toast() &&
                   std::find(toasts.begin(), toasts.end(), model->toast()->id) == toasts.end() &&
                   model->toast()->text.find("qml6-module-qt-labs-folderlistmodel") != std::string::npos;
        })) << (model->toast() ? model->toast()->text : "no toast");
        toasts.push_back(model->toast()->id);
        EXPECT_EQ(model->toast()->style, Toast::Style::error);
        EXPECT_EQ(model->toast()->text.rfind("This dialog cannot open", 0), 0u) << model->toast()->text;
        EXPECT_FALSE(dialogShown());
    };

    for (const char* entry : {"menuImportFile", "menuExport"}) {
        pressIn("stationsMore");
        pressIn(entry);
        expectToast(entry);
    }
    pressIn("browserManage");
    pressIn("manageAddFolder");
    expectToast("manageAddFolder");
    ui->music()->setEditing(model->music()->tracks().front());
    pressIn("tagChooseCover");
    expectToast("tagChooseCover");
    ui->music()->setEditing(std::nullopt);
    EXPECT_TRUE(kit.warnings.isEmpty()) << kit.warnings.join('\n').toStdString();
    views.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Dialogs, ImportPlaylistFileReadsTheChosenFileAndCancelImportsNothing) {
    start();
    const fs::path folder = ZazidEvoz::testkit::makeTemporaryFolder("import");
    const fs::path playlist = folder / "evening.m3u";
    std::ofstream(playlist) << "#EXTM3U\n#EXTINF:-1,Evening Jazz\nhttp://127.0.0.1:9/evening\n"
                               "#EXTINF:-1,Night Talk\nhttp://127.0.0.1:9/talk\n";

    const auto before = stationURLs(*model);
    openStationsMenu("menuImportFile");
    ASSERT_NE(dialogPathBar(), nullptr) << "the dialog opens";
    pressDialogButton(QStringLiteral("Cancel"));
    ASSERT_TRUE(waitForNoDialog());
    EXPECT_EQ(stationURLs(*model), before);

    openStationsMenu("menuImportFile");
    enterPath(playlist);
    ASSERT_TRUE(waitForNoDialog());
    ASSERT_TRUE(pumpUntil([&] { return model->library().stations.size() == before.size() + 2; }));
    const auto after = stationURLs(*model);
    EXPECT_NE(std::find(after.begin(), after.end(), "http://127.0.0.1:9/evening"), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), "http://127.0.0.1:9/talk"), after.end());
}

TEST_F(Dialogs, ExportAsM3UWritesTheLibraryWhereChosenAndCancelWritesNothing) {
    start();
    const fs::path folder = ZazidEvoz::testkit::makeTemporaryFolder("export");

    openStationsMenu("menuExport");
    ASSERT_NE(dialogPathBar(), nullptr) << "the dialog opens";
    pressDialogButton(QStringLiteral("Cancel"));
    ASSERT_TRUE(waitForNoDialog());
    pumpFor(200ms); // a while in which no file may come
    EXPECT_TRUE(fs::is_empty(folder));

    // A name without an extension gets ".m3u".
    openStationsMenu("menuExport");
    enterPath(folder / "my stations");
    ASSERT_TRUE(waitForNoDialog());
    const fs::path written = folder / "my stations.m3u";
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(written) && fs::file_size(written) > 0; }));
    EXPECT_EQ(urlsIn(written), stationURLs(*model));
}

TEST_F(Dialogs, ChooseCoverShowsThePictureAndSaveWritesItIntoTheFile) {
    start();
    show("music");
    auto& music = *model->music();
    const auto song = std::find_if(music.tracks().begin(), music.tracks().end(),
                                   [](const auto& track) { return track.title == "Morning Static"; });
    ASSERT_NE(song, music.tracks().end());
    const std::string path = song->path;
    ASSERT_FALSE(song->coverFile.has_value()) << "a track without a cover";
    ui->music()->setEditing(*song);
    QQuickItem* preview = shown("tagCover");
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->property("showsPicture").toBool());

    click("tagChooseCover");
    ASSERT_NE(dialogPathBar(), nullptr) << "the dialog opens over the sheet";
    pressDialogButton(QStringLiteral("Cancel"));
    ASSERT_TRUE(waitForNoDialog());
    EXPECT_TRUE(preview->property("file").toString().isEmpty());
    EXPECT_FALSE(preview->property("showsPicture").toBool());

    const fs::path picture = colourPicture("0x20c060");
    click("tagChooseCover");
    enterPath(picture);
    ASSERT_TRUE(waitForNoDialog());
    ASSERT_TRUE(pumpUntil([&] { return preview->property("showsPicture").toBool(); }));
    EXPECT_EQ(preview->property("file").toString().toStdString(), picture.string());
    run->grab("windowrun-tag-editor-cover.png");

    click("tagSave");
    ASSERT_TRUE(pumpUntil([&] {
        const auto track = music.track(ZazidEvoz::platform::fileURLFromPath(path));
        return track && track->coverFile.has_value();
    }));
    const auto reread = run->folders.store().readTrack(path, {});
    ASSERT_TRUE(reread.coverFile.has_value());
    const QImage written(QString::fromStdString(*reread.coverFile));
    ASSERT_FALSE(written.isNull());
    const QColor centre = written.pixelColor(written.width() / 2, written.height() / 2);
    EXPECT_NEAR(centre.red(), 0x20, 8);
    EXPECT_NEAR(centre.green(), 0xc0, 8);
    EXPECT_NEAR(centre.blue(), 0x60, 8);
}

// Add Folder adds the folder the dialog shows, the one the user went into, unless the user
// picked a row of its list: Qt's dialog highlights the first subfolder by itself, and Open
// would add that one. A folder that holds only files can be added too. Cancel adds nothing.
TEST_F(Dialogs, AddFolderAddsTheFolderShownUnlessARowWasPickedAndCancelAddsNothing) {
    start();
    auto& music = *model->music();
    const fs::path parent = ZazidEvoz::testkit::makeTemporaryFolder("more-music");
    const auto songIn = [](const fs::path& folder, const std::string& title) {
        fs::create_directories(folder);
        fs::copy_file(songFile({title, "Juniper", "", "Indie", ""}), folder / (title + ".mp3"));
    };
    // A music folder as users keep theirs: albums in subfolders, a loose track beside them.
    const fs::path collection = parent / "Collection";
    songIn(collection / "Album One", "Encore");
    songIn(collection / "Album Two", "Curtain Call");
    songIn(collection, "Loose Track");
    const fs::path other = parent / "Other";
    songIn(other / "First", "Unwanted");
    songIn(other / "Second", "Picked");
    const fs::path liveSets = parent / "Live Sets";
    songIn(liveSets, "Live Track");
    const auto foldersBefore = music.folders();
    const auto hasTrack = [&](const std::string& title) {
        return std::any_of(music.tracks().begin(), music.tracks().end(),
                           [&](const auto& track) { return track.title == title; });
    };

    openManageMenu("manageAddFolder");
    ASSERT_NE(dialogPathBar(), nullptr) << "the dialog opens";
    pressDialogButton(QStringLiteral("Cancel"));
    ASSERT_TRUE(waitForNoDialog());
    EXPECT_EQ(music.folders(), foldersBefore);

    // Into the collection by a double click on its row in the list of its parent.
    openManageMenu("manageAddFolder");
    enterPath(parent);
    enterByDoubleClick(QStringLiteral("Collection"));
    run->grab("windowrun-add-folder-inside.png");
    EXPECT_FALSE(highlightedRow().has_value())
        << "no row is picked by itself: " << highlightedRow()->toStdString();
    pressDialogButton(QStringLiteral("Open"));
    ASSERT_TRUE(waitForNoDialog());
    ASSERT_TRUE(pumpUntil([&] { return music.folders().size() == foldersBefore.size() + 1; }));
    EXPECT_EQ(music.folders().back(), collection);
    ASSERT_TRUE(pumpUntil([&] {
        return hasTrack("Encore") && hasTrack("Curtain Call") && hasTrack("Loose Track");
    })) << "every track of the folder and its subfolders is scanned";
    show("music");
    ui->music()->setTabName(QStringLiteral("tracks"));
    ASSERT_NO_FATAL_FAILURE(waitForFullOpacity(shown("browserContent")));
    run->grab("windowrun-add-folder-library.png");

    // A row picked in the list, by a click or then by the arrow keys, is what the user chose.
    openManageMenu("manageAddFolder");
    enterPath(other);
    click(dialogRow(QStringLiteral("First")));
    ASSERT_EQ(highlightedRow(), QStringLiteral("First"));
    QTest::keyClick(&window(), Qt::Key_Down);
    ASSERT_TRUE(pumpUntil([&] { return highlightedRow() == QStringLiteral("Second"); }));
    pressDialogButton(QStringLiteral("Open"));
    ASSERT_TRUE(waitForNoDialog());
    ASSERT_TRUE(pumpUntil([&] { return music.folders().size() == foldersBefore.size() + 2; }));
    EXPECT_EQ(music.folders().back(), other / "Second");
    ASSERT_TRUE(pumpUntil([&] { return hasTrack("Picked"); }));
    EXPECT_FALSE(hasTrack("Unwanted"));

    // A folder of files alone, entered through the path field.
    openManageMenu("manageAddFolder");
    enterPath(liveSets);
    pressDialogButton(QStringLiteral("Open"));
    ASSERT_TRUE(waitForNoDialog());
    ASSERT_TRUE(pumpUntil([&] { return music.folders().size() == foldersBefore.size() + 3; }));
    EXPECT_EQ(music.folders().back(), liveSets);
    EXPECT_TRUE(pumpUntil([&] { return hasTrack("Live Track"); }));
}

// Add Folder adds the folder whose path the user typed, whatever state the path field was
// left in: closed by Return, still open as the user typed, or after a second Return. Qt's
// dialog, entering a folder that holds subfolders, gives the focus to a row of the list it still
// shows; where that list has rows (here: the music folder's own), its field lost the focus and
// closed, and the Return's own handling then opened it again, with Open off.
TEST_F(Dialogs, AddFolderAddsTheFolderTypedWhateverStateThePathFieldIsIn) {
    start();
    auto& music = *model->music();
    struct Case {
        const char* folder;
        int returns;
    };
    for (const auto& [name, returns] :
         {Case{"typed-return", 1}, Case{"typed-only", 0}, Case{"typed-twice", 2}}) {
        SCOPED_TRACE(name);
        // A folder with an album in it, as users keep their music, beside the others typed.
        const fs::path typed = ZazidEvoz::MediaFolders::root() / name;
        const std::string title = std::string("Typed ") + name;
        fs::create_directories(typed / "Album");
        fs::copy_file(songFile({title, "Juniper", "", "Indie", ""}), typed / "Album" / (title + ".mp3"));
        const auto foldersBefore = music.folders();

        openManageMenu("manageAddFolder");
        ASSERT_TRUE(waitForRows()) << "the list shows rows before the path is typed";
        QSignalSpy accepted(dialogOnScreen(), SIGNAL(accepted()));
        auto* field = dialogPathBar()->property("textField").value<QQuickItem*>();
        ASSERT_NO_FATAL_FAILURE(typePath(typed));
        for (int pressed = 0; pressed < returns; ++pressed) {
            QTest::keyClick(&window(), Qt::Key_Return);
            ASSERT_EQ(folderShown().toStdString(), typed.string()) << "Return enters the folder typed";
            EXPECT_FALSE(field->isVisible()) << "Return closes the path field";
        }
        if (returns < 2) {
            waitForLayout();
            run->grab(returns == 0 ? "windowrun-add-folder-typing.png"
                                   : "windowrun-add-folder-typed-return.png");
        }
        QQuickItem* open = labelled(dialogPopup(), QStringLiteral("Open"));
        ASSERT_NE(open, nullptr);
        click(open);
        EXPECT_EQ(accepted.count(), 1)
            << "Open did nothing: the path field is " << (field->isVisible() ? "open" : "closed")
            << ", Open is " << (open->isEnabled() ? "on" : "off");
        if (accepted.count() == 0) {
            cancelDialog();
            continue;
        }
        ASSERT_TRUE(waitForNoDialog());
        ASSERT_TRUE(pumpUntil([&] { return music.folders().size() == foldersBefore.size() + 1; }));
        EXPECT_EQ(music.folders().back(), typed);
        EXPECT_TRUE(pumpUntil([&] {
            return std::any_of(music.tracks().begin(), music.tracks().end(),
                               [&](const auto& track) { return track.title == title; });
        })) << "the folder's tracks are scanned";
    }
}

// Whatever path is typed into the path field of the window's file dialogs (Ctrl+L, the keys,
// Return), the dialog stays in a folder that is there, its path written plainly: a folder with
// a trailing slash and then without it, a folder after another whose path ends with its path
// (Qt 6.4's own dialogs crashed on the second of each), "..", "~" and relative paths (from the
// folder shown, not the program's working folder). A file is chosen; Add Folder… enters the
// folder that holds it, and adds a folder typed with a slash as the folder. (Paths that are not
// there: the next test.)
TEST_F(Dialogs, EveryDialogTakesWhateverPathIsTyped) {
    start();
    const fs::path home = QDir::homePath().toStdString();
    const fs::path parent = ZazidEvoz::testkit::makeTemporaryFolder("typed");
    const fs::path folder = parent / "Typed Folder";
    fs::create_directories(folder / "Album");
    // The same names below another folder: this path ends with the folder's.
    const fs::path longer = ZazidEvoz::testkit::makeTemporaryFolder("elsewhere") / folder.relative_path();
    fs::create_directories(longer / "Album");
    struct Typed {
        std::string text;
        fs::path shows;
    };
    const std::vector<Typed> paths = {
        {folder.string() + "/", folder},
        {folder.string(), folder},
        {longer.string(), longer},
        {folder.string(), folder},
        {"..", parent},
        {"Typed Folder/Album/", folder / "Album"},
        {"~", home},
        {folder.string() + "//Album/..", folder},
    };

    const fs::path playlist = folder / "typed.m3u";
    std::ofstream(playlist) << "#EXTM3U\n#EXTINF:-1,Typed\nhttp://127.0.0.1:9/typed\n";
    const fs::path picture = folder / "cover.png";
    fs::copy_file(colourPicture("0x6020c0"), picture);
    const fs::path notes = folder / "notes.txt";
    std::ofstream(notes) << "not music\n";
    auto& music = *model->music();
    // Add Folder… adds the folder typed with a slash as the folder; the next one opens in a
    // folder written plainly and takes the folder typed without one.
    const auto addTypedFolder = [&] {
        const auto foldersBefore = music.folders();
        ASSERT_NO_FATAL_FAILURE(enterPath(folder.string() + "/"));
        pressDialogButton(QStringLiteral("Open"));
        ASSERT_TRUE(waitForNoDialog());
        ASSERT_TRUE(pumpUntil([&] { return music.folders().size() == foldersBefore.size() + 1; }));
        EXPECT_EQ(music.folders().back().string(), folder.string());
        openManageMenu("manageAddFolder");
        const QString opened = folderShown();
        EXPECT_EQ(opened, QDir::cleanPath(opened));
        EXPECT_TRUE(QFileInfo(opened).isDir()) << opened.toStdString();
        ASSERT_NO_FATAL_FAILURE(enterPath(folder));
        EXPECT_EQ(folderShown().toStdString(), folder.string());
        cancelDialog();
    };
    QQuickItem* preview = nullptr;
    struct Dialog {
        const char* name;
        std::function<void()> open;
        std::string file;            // typed last
        std::function<bool()> chose; // whether the dialog took the file
        std::function<void()> then = [] {};
    };
    const std::vector<Dialog> dialogs = {
        // The folder of the file typed.
        {"add-folder", [&] { openManageMenu("manageAddFolder"); }, notes.string(),
         [&] {
             return dialogShown() && folderShown().toStdString() == folder.string() &&
                    dialogOnScreen()->property("selectedFolder").toUrl() ==
                        QUrl::fromLocalFile(QString::fromStdString(folder.string()));
         },
         addTypedFolder},
        {"import", [&] { openStationsMenu("menuImportFile"); }, playlist.string(),
         [&] {
             const auto urls = stationURLs(*model);
             return std::find(urls.begin(), urls.end(), "http://127.0.0.1:9/typed") != urls.end();
         }},
        // A new file's name, in the folder shown.
        {"export", [&] { openStationsMenu("menuExport"); }, "typed export",
         [&] { return fs::exists(folder / "typed export.m3u"); }},
        {"cover",
         [&] {
             openCoverDialog("Night Bus");
             preview = shown("tagCover");
         },
         picture.string(),
         [&] { return preview && preview->property("file").toString().toStdString() == picture.string(); },
         [&] { ui->music()->setEditing(std::nullopt); }},
    };

    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        dialog.open();
        ASSERT_NE(dialogPathBar(), nullptr) << "the dialog opens";
        QSignalSpy accepted(dialogOnScreen(), SIGNAL(accepted()));
        auto* field = dialogPathBar()->property("textField").value<QQuickItem*>();
        for (const auto& [text, shows] : paths) {
            SCOPED_TRACE(text);
            ASSERT_NO_FATAL_FAILURE(enterPath(text));
            ASSERT_TRUE(dialogShown());
            EXPECT_EQ(accepted.count(), 0);
            EXPECT_EQ(folderShown().toStdString(), shows.string());
            EXPECT_FALSE(field->isVisible()) << "Return closes the path field";
            if (&text == &paths[1].text) {
                waitForLayout();
                run->grab(fmt::format("windowrun-typed-path-{}.png", dialog.name).c_str());
            }
        }
        ASSERT_NO_FATAL_FAILURE(enterPath(dialog.file));
        EXPECT_TRUE(pumpUntil(dialog.chose)) << dialog.file;
        ASSERT_NO_FATAL_FAILURE(dialog.then());
    }
}

// A path typed into a dialog's path field that is not there chooses nothing, by Return or by
// Open (a file dialog's Open and Save are off while the field is open): the dialog stays in its
// folder with the field open and the typing in it, and says in words what is not there; nothing
// is added, imported or saved. Once the typing changes the words go, and a path that is there
// is then taken as ever. In the save dialog a new file's name counts in a folder that is there
// only.
TEST_F(Dialogs, APathTypedThatIsNotThereKeepsTheDialogAndSaysSo) {
    start();
    auto& music = *model->music();
    const fs::path parent = ZazidEvoz::testkit::makeTemporaryFolder("not-there");
    const fs::path present = parent / "Present";
    fs::create_directories(present);
    const fs::path missing = parent / "usb" / "Music";
    // A file the dialog lists first where the mended name goes: it stays as it was.
    std::ofstream(parent / "a-older.m3u") << "kept\n";
    QQuickItem* preview = nullptr;
    const auto stations = stationURLs(*model);
    auto folders = music.folders();
    const auto nothingChanged = [&] {
        EXPECT_EQ(music.folders(), folders) << "no folder is added";
        EXPECT_EQ(stationURLs(*model), stations) << "no station is imported";
        EXPECT_FALSE(fs::exists(parent / "usb")) << "no folder is made";
        EXPECT_TRUE(fs::is_empty(present)) << "nothing is saved";
        if (preview != nullptr) {
            EXPECT_TRUE(preview->property("file").toString().isEmpty()) << "no cover is taken";
        }
    };
    const auto openAddFolder = [&] { openManageMenu("manageAddFolder"); };
    const auto openImport = [&] { openStationsMenu("menuImportFile"); };
    const auto openExport = [&] { openStationsMenu("menuExport"); };
    struct Case {
        const char* name;
        std::function<void()> open;
        std::string typed;
        fs::path named;     // what the dialog says is not there
        const char* button; // pressed instead of Return, if any
        // Then the typing mended and the button pressed: what is typed, what is to come of it.
        std::string mended = {};
        std::function<bool()> taken = {};
        bool nameField = false; // typed into a save dialog's "File name" field, not the path field
    };
    const std::vector<Case> cases = {
        {"add-folder-open", openAddFolder, missing.string(), missing, "Open", present.string(),
         [&] { return music.folders().size() == folders.size() + 1 && music.folders().back() == present; }},
        // As typed before, in the dialog opened anew: not taken until Return.
        {"add-folder-return", openAddFolder, missing.string(), missing, nullptr},
        {"add-folder-relative", openAddFolder, "../usb/Music", missing, "Open"},
        {"import-file", openImport, (present / "gone.m3u").string(), present / "gone.m3u", nullptr},
        {"import-folder", openImport, missing.string(), missing, nullptr},
        {"export-folder", openExport, (missing / "stations").string(), missing, nullptr},
        {"export-folder-slash", openExport, missing.string() + "/", missing, nullptr},
        // A save dialog's name field takes a path as well.
        {"export-name", openExport, (missing / "stations.m3u").string(), missing, "Save",
         (parent / "stations").string(),
         [&] {
             return fs::exists(parent / "stations.m3u") && fs::file_size(parent / "stations.m3u") > 0 &&
                    fs::file_size(parent / "a-older.m3u") == 5;
         },
         true},
        {"export-name-relative", openExport, "../usb/Music/stations", missing, nullptr, {}, {}, true},
        {"cover-file",
         [&] {
             openCoverDialog("Night Bus");
             preview = shown("tagCover");
         },
         (present / "gone.png").string(), present / "gone.png", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_NE(dialogPathBar(), nullptr) << "the dialog opens";
        // Relative paths start from the folder shown. Save is on as the export dialog opens
        // with its suggested name; a folder entered clears the name, and Save is off until a
        // name is taken.
        if (!(c.nameField && c.button != nullptr)) {
            ASSERT_NO_FATAL_FAILURE(enterPath(present));
        }
        const QString shownBefore = folderShown();
        QSignalSpy accepted(dialogOnScreen(), SIGNAL(accepted()));
        QQuickItem* field = c.nameField ? shown("fileNameTextField")
                                        : dialogPathBar()->property("textField").value<QQuickItem*>();
        ASSERT_NE(field, nullptr);
        const auto type = [&](const std::string& text) {
            if (!c.nameField)
                return typePath(text);
            click(field);
            ASSERT_TRUE(pumpUntil([&] { return field->hasActiveFocus(); }));
            QTest::keyClick(&window(), Qt::Key_A, Qt::ControlModifier);
            typeText(QString::fromStdString(text));
        };
        ASSERT_NO_FATAL_FAILURE(type(c.typed));
        EXPECT_EQ(shownBelow(window().contentItem(), "typedPathMissing"), nullptr) << "no word before it is taken";
        if (c.button != nullptr)
            pressDialogButton(QString::fromLatin1(c.button));
        else
            QTest::keyClick(&window(), Qt::Key_Return);

        EXPECT_EQ(accepted.count(), 0);
        const bool stays = dialogShown();
        EXPECT_TRUE(stays) << "the dialog stays";
        if (!stays) {
            nothingChanged();
            folders = music.folders();
            preview = nullptr;
            ui->music()->setEditing(std::nullopt);
            continue;
        }
        EXPECT_EQ(folderShown(), shownBefore) << "in its folder";
        EXPECT_TRUE(field->isVisible() && field->hasActiveFocus()) << "the field stays open";
        EXPECT_EQ(field->property("text").toString().toStdString(), c.typed) << "with the typing";
        QQuickItem* message = shown("typedPathMissing");
        ASSERT_NE(message, nullptr) << "the dialog says what is not there";
        EXPECT_EQ(message->property("text").toString().toStdString(),
                  fmt::format("“{}” does not exist.", c.named.string()));
        nothingChanged();
        waitForLayout();
        run->grab(fmt::format("windowrun-typed-path-missing-{}.png", c.name).c_str());
        if (&c == &cases.front()) {
            expectReadable("windowrun-typed-path-missing-measured.png", false);
        }
        if (c.taken) {
            // Once the typing changes the words go; a path that is there is taken as ever.
            QTest::keyClick(&window(), Qt::Key_Backspace);
            EXPECT_TRUE(pumpUntil([&] { return shownBelow(window().contentItem(), "typedPathMissing") == nullptr; }))
                << "the words go with the typing they were about";
            ASSERT_NO_FATAL_FAILURE(type(c.mended));
            pressDialogButton(QString::fromLatin1(c.button));
            ASSERT_TRUE(waitForNoDialog());
            EXPECT_TRUE(pumpUntil(c.taken)) << c.mended;
            EXPECT_EQ(accepted.count(), 1);
            folders = music.folders();
            continue;
        }
        cancelDialog();
        EXPECT_EQ(accepted.count(), 0);
        nothingChanged();
        if (preview != nullptr) {
            ui->music()->setEditing(std::nullopt);
            preview = nullptr;
        }
    }
}

// Qt's own dialogs, drawn in the window, have every text a user reads at 4.5:1 or better: the
// path bar, the rows with the selected one, the title, the labels and the buttons.
TEST_F(Dialogs, QtsOwnDialogsAreReadable) {
    start();
    importOnce();
    openStationsMenu("menuImportFile");
    expectReadable("windowrun-dialog-import.png", true);
    cancelDialog();

    openStationsMenu("menuExport");
    expectReadable("windowrun-dialog-export.png", false);
    cancelDialog();

    openManageMenu("manageAddFolder");
    expectReadable("windowrun-dialog-add-folder.png", false);
    cancelDialog();

    openCoverDialog("Morning Static");
    expectReadable("windowrun-dialog-cover.png", false);
    cancelDialog();
    ui->music()->setEditing(std::nullopt);
}

TEST_F(Dialogs, OnTheSoftwareSceneGraphQtsOwnDialogsAreReadableToo) {
    LibraryWindow::graphicsApi = QSGRendererInterface::Software;
    start();
    if (window().rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        GTEST_SKIP() << "an earlier test of this process made the window on OpenGL";
    // Qt 6.4's software scene graph keeps the textures of the tinted icons of its own dialogs
    // past the window's end (untouched dialogs as well); the leak check leaves out what is
    // made while they are shown here.
    [[maybe_unused]] const LeakCheckPaused paused;
    importOnce();
    openStationsMenu("menuImportFile");
    expectReadable("windowrun-dialog-import-software.png", true);
    cancelDialog();
    openStationsMenu("menuExport");
    expectReadable("windowrun-dialog-export-software.png", false);
    cancelDialog();
}

// The save dialog says Save, and a file that is there already is replaced only when the user
// says so.
TEST_F(Dialogs, ExportSaysSaveAndAsksBeforeReplacingAFile) {
    start();
    const fs::path folder = ZazidEvoz::testkit::makeTemporaryFolder("replace");
    const fs::path existing = folder / "mine.m3u";
    std::ofstream(existing) << "#EXTM3U\n#EXTINF:-1,Keep me\nhttp://127.0.0.1:9/keep\n";
    const std::string before = fileText(existing);

    openStationsMenu("menuExport");
    QQuickItem* popup = dialogPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(labelled(popup, QStringLiteral("Save")), nullptr);
    EXPECT_EQ(labelled(popup, QStringLiteral("Open")), nullptr);

    enterPath(existing);
    ASSERT_TRUE(waitForNoDialog());
    QQuickItem* question = shown("replaceTitle");
    ASSERT_NE(question, nullptr) << "a question before replacing";
    EXPECT_NE(question->property("text").toString().indexOf(QStringLiteral("mine.m3u")), -1);
    EXPECT_NE(shown("replaceText")->property("text").toString().indexOf(QString::fromStdString(folder.string())), -1);
    ASSERT_NO_FATAL_FAILURE(waitForPopupOpened(question));
    run->grab("windowrun-export-replace.png");
    click("replaceCancel");
    ASSERT_TRUE(pumpUntil([&] { return shownBelow(window().contentItem(), "replaceTitle") == nullptr; }));
    pumpFor(200ms); // a while in which the file may not change
    EXPECT_EQ(fileText(existing), before) << "Cancel keeps the file";

    openStationsMenu("menuExport");
    enterPath(existing);
    ASSERT_TRUE(waitForNoDialog());
    click("replaceConfirm");
    ASSERT_TRUE(pumpUntil([&] { return fileText(existing) != before; }));
    EXPECT_EQ(urlsIn(existing), stationURLs(*model));
}

// Each dialog starts in a folder that fits it, and then where the user last chose, also after
// its panel was made anew.
TEST_F(Dialogs, EachDialogStartsInAFittingFolderThenWhereTheUserLastChose) {
    start();
    const QString home = QDir::homePath();
    openStationsMenu("menuImportFile");
    EXPECT_EQ(folderShown(), home);
    cancelDialog();
    const fs::path lists = importOnce();
    show("favorites"); // the stations panel and its dialogs go
    openStationsMenu("menuImportFile");
    EXPECT_EQ(folderShown().toStdString(), lists.string());
    cancelDialog();

    openStationsMenu("menuExport");
    EXPECT_EQ(folderShown(), home);
    cancelDialog();

    openManageMenu("manageAddFolder");
    EXPECT_EQ(folderShown().toStdString(), ZazidEvoz::MediaFolders::root().string());
    cancelDialog();

    const fs::path track = openCoverDialog("Night Bus");
    EXPECT_EQ(folderShown().toStdString(), track.parent_path().string());
    cancelDialog();
    ui->music()->setEditing(std::nullopt);
}
