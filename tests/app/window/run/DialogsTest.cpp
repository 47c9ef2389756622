// The four file and folder dialogs of the window, opened from their menus and buttons and
// driven as a user drives Qt's widget dialog, which is what a plain X session without a desktop
// dialog service shows: keys typed into its name field, Return, rows of its list clicked, its
// buttons pressed. What is chosen reaches the models, Cancel changes nothing, a path that is not
// there chooses nothing and says so, the save dialog adds ".m3u" and asks before it replaces a
// file, each dialog starts in a folder that fits it and comes over the main window, readable.
#include "WindowRunKit.hpp"
#include "ZazidEvoz/catalogue/PlaylistImporter.hpp"
#include "ZazidEvoz/core/MediaFolders.hpp"
#include "ZazidEvoz/platform/FileURL.hpp"
#include "kit/FileChooser.hpp"
#include "state/MusicUI.hpp"
#include "support/Sandbox.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <xcb/xcb.h>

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

bool hasStation(const AppModel& model, const std::string& url) {
    const auto urls = stationURLs(model);
    return std::find(urls.begin(), urls.end(), url) != urls.end();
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

// The station link written into a playlist, named after the file.
std::string stationLink(const fs::path& file) {
    return "http://127.0.0.1:9/" +
           QString::fromStdString(file.filename().string()).toUtf8().toPercentEncoding().toStdString();
}

// A playlist whose one station's link names the file, so that an import shows which file it was.
fs::path writePlaylist(const fs::path& file) {
    fs::create_directories(file.parent_path());
    if (file.extension() == ".pls")
        std::ofstream(file) << "[playlist]\nFile1=" << stationLink(file)
                            << "\nTitle1=" << file.stem().string() << "\nNumberOfEntries=1\n";
    else
        std::ofstream(file) << "#EXTM3U\n#EXTINF:-1," << file.stem().string() << "\n"
                            << stationLink(file) << "\n";
    return file;
}

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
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

// Qt's own dialog warns and asks in message boxes that run an event loop of their own, inside
// the key press or click that brought them: the box is answered from within that loop once it
// shows (looked for at each turn of the loop's poll).
class MessageAnswer {
public:
    explicit MessageAnswer(QMessageBox::StandardButton answer) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            ++boxes_;
            texts_ << box->text();
            QAbstractButton* button = box->button(answer);
            if (button == nullptr)
                button = box->buttons().value(0);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        timer_.start();
    }
    // The texts of the boxes answered, in order.
    QStringList texts() const { return texts_; }
    int boxes() const { return boxes_; }

private:
    QTimer timer_;
    QStringList texts_;
    int boxes_ = 0;
};

// What a case expects of the dialog.
struct Expected {
    enum class Kind { chosen, enters, refused, asks } kind;
    std::vector<fs::path> paths; // chosen: the files or folders; enters: the folder; asks: the file
    std::string said = {};       // refused, asks: what the message says, in part
};
Expected chosen(std::vector<fs::path> paths) {
    return {Expected::Kind::chosen, std::move(paths)};
}
Expected enters(fs::path folder) {
    return {Expected::Kind::enters, {std::move(folder)}};
}
Expected refused(std::string said) {
    return {Expected::Kind::refused, {}, std::move(said)};
}
// Asks before it replaces `file`, which is there; answered No.
Expected asks(const fs::path& file) {
    return {Expected::Kind::asks, {file}, fmt::format("“{}” already exists", file.filename().string())};
}

class Dialogs : public WindowRun {
protected:
    // The file dialog on show, or null.
    static QFileDialog* dialogShown() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // The file dialog once it shows and has the keyboard.
    QFileDialog* dialogOnScreen() {
        QFileDialog* dialog = nullptr;
        const bool shows = pumpUntil([&] {
            dialog = dialogShown();
            return dialog != nullptr && dialog->windowHandle() != nullptr &&
                   dialog->windowHandle()->isExposed() && QApplication::activeWindow() == dialog &&
                   QApplication::focusWidget() != nullptr;
        });
        EXPECT_TRUE(shows) << "no file dialog on screen";
        return shows ? dialog : nullptr;
    }
    static bool waitForNoDialog() {
        return pumpUntil([] { return dialogShown() == nullptr; });
    }

    static QLineEdit* nameField(QFileDialog& dialog) {
        return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }
    // The dialog's Open, Save or Choose button.
    static QPushButton* acceptButton(QFileDialog& dialog) {
        auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return qobject_cast<QPushButton*>(button);
        return nullptr;
    }
    static QPushButton* cancelButton(QFileDialog& dialog) {
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Cancel);
    }
    // The list the dialog shows (details or a plain list).
    static QAbstractItemView* fileList(QFileDialog& dialog) {
        for (const char* name : {"treeView", "listView"})
            if (auto* view = dialog.findChild<QAbstractItemView*>(QString::fromLatin1(name));
                view && view->isVisible())
                return view;
        return nullptr;
    }
    // The row of the list that shows `name`, once it is there.
    QModelIndex row(QFileDialog& dialog, const QString& name) {
        QModelIndex found;
        const bool listed = pumpUntil([&] {
            QAbstractItemView* view = fileList(dialog);
            if (view == nullptr)
                return false;
            const QModelIndex root = view->rootIndex();
            for (int at = 0; at < view->model()->rowCount(root); ++at) {
                const QModelIndex index = view->model()->index(at, 0, root);
                if (index.data().toString() == name) {
                    found = index;
                    return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(listed) << "no row " << name.toStdString() << " in "
                            << dialog.directory().path().toStdString();
        return found;
    }
    void clickRow(QFileDialog& dialog, const QString& name) {
        const QModelIndex index = row(dialog, name);
        ASSERT_TRUE(index.isValid());
        QAbstractItemView* view = fileList(dialog);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    // Whether the list shows its rows in the order of their names, folders first, as Qt's file
    // list sorts them.
    static bool sortedByName(const QAbstractItemView& view) {
        const auto* files = qobject_cast<const QFileSystemModel*>(view.model());
        if (files == nullptr)
            return false;
        QCollator collator;
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const QModelIndex root = view.rootIndex();
        for (int at = 1; at < files->rowCount(root); ++at) {
            const QModelIndex before = files->index(at - 1, 0, root);
            const QModelIndex after = files->index(at, 0, root);
            if (files->isDir(before) != files->isDir(after)) {
                if (!files->isDir(before))
                    return false;
            } else if (collator.compare(files->fileName(before), files->fileName(after)) > 0) {
                return false;
            }
        }
        return files->rowCount(root) > 0;
    }
    void doubleClickRow(QFileDialog& dialog, const QString& name) {
        const QModelIndex index = row(dialog, name);
        ASSERT_TRUE(index.isValid());
        QAbstractItemView* view = fileList(dialog);
        view->scrollTo(index);
        // A press and release, then the double click and its release, as the window system sends them.
        const QPoint point = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, point);
    }

    // Keys through the X server, as a keyboard sends them (xdotool, by the XTest extension): they
    // reach the window that has the keyboard, and the list of completions that comes up as a path
    // is typed takes them, as it takes a user's. Returns once the server has them; what they
    // bring about is waited for.
    static void sendKeys(const QStringList& arguments, bool busy = false) {
        QProcess xdotool;
        // The sanitizer's runtime that the test's display preloads stays out of the tool.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LD_PRELOAD"));
        xdotool.setProcessEnvironment(environment);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        // A window busy elsewhere gets the keys typed meanwhile all at once, when it comes to them.
        if (busy)
            xdotool.waitForFinished(hangGuardMilliseconds);
        ASSERT_TRUE(pumpUntil([&] { return xdotool.state() == QProcess::NotRunning; }));
        ASSERT_EQ(xdotool.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    }
    static void press(const char* key) {
        sendKeys({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(key)});
    }
    // Letters beyond the key map the test's X server starts with get keys of their own, as a
    // user's keyboard layout has them: xdotool would map a spare key for each such letter and
    // take it back at once, and a busy program may read the key after it was taken back.
    static void giveKeysTo(const QString& text) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const int keys = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, keys), nullptr);
        ASSERT_NE(map, nullptr);
        const int perKey = map->keysyms_per_keycode;
        xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
        for (const QChar letter : text) {
            if (letter.unicode() < 0x80)
                continue;
            // Latin-1 letters are their own key symbols; the others are Unicode's plus 0x1000000.
            const xcb_keysym_t symbol =
                letter.unicode() < 0x100 ? letter.unicode() : 0x1000000 + letter.unicode();
            if (std::find(symbols, symbols + keys * perKey, symbol) != symbols + keys * perKey)
                continue;
            for (int key = 0; key < keys; ++key) {
                xcb_keysym_t* row = symbols + key * perKey;
                if (std::any_of(row, row + perKey, [](xcb_keysym_t s) { return s != 0; }))
                    continue;
                std::fill(row, row + perKey, symbol);
                xcb_change_keyboard_mapping(connection, 1,
                                            static_cast<xcb_keycode_t>(setup->min_keycode + key),
                                            static_cast<uint8_t>(perKey), row);
                break;
            }
        }
        std::free(map);
        // The server has the keys once it has answered a request sent after them.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        xcb_disconnect(connection);
    }
    // At a hand's pace: the dialog goes on between two keys as it does while a user types; or,
    // `ahead` of a window that is busy, which then takes them all at once.
    static void typeKeys(const QString& text, bool ahead = false) {
        ASSERT_NO_FATAL_FAILURE(giveKeysTo(text));
        sendKeys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                  QStringLiteral("--"), text},
                 ahead);
    }
    // Clicks into the name field, its text selected to be typed over. The click makes the dialog
    // the active window, as a window manager does (a message box that closed may have left none
    // active: the test's X server runs none).
    void focusName(QFileDialog& dialog) {
        QLineEdit* field = nameField(dialog);
        ASSERT_NE(field, nullptr);
        dialog.activateWindow();
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == &dialog; }));
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return field->hasFocus(); }));
        if (!field->text().isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(press("ctrl+a"));
            ASSERT_TRUE(pumpUntil([&] { return field->selectedText() == field->text(); }));
        }
    }
    // Types `text` into the name field in place of what it held.
    void typeName(QFileDialog& dialog, const QString& text) {
        ASSERT_NO_FATAL_FAILURE(focusName(dialog));
        ASSERT_NO_FATAL_FAILURE(typeKeys(text));
        QLineEdit* field = nameField(dialog);
        ASSERT_TRUE(pumpUntil([&] { return field->text() == text; })) << field->text().toStdString();
    }
    // Types `text` and Return into the name field ahead of a window that is busy elsewhere (held
    // here): it takes them all at once when it comes to them, as a busy program does.
    void typeAhead(QFileDialog& dialog, const QString& text) {
        ASSERT_NO_FATAL_FAILURE(focusName(dialog));
        ASSERT_NO_FATAL_FAILURE(typeKeys(text, true));
        ASSERT_NO_FATAL_FAILURE(sendKeys({QStringLiteral("key"), QStringLiteral("Return")}, true));
    }
    void clickButton(QPushButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return button->isEnabled(); }))
            << button->text().toStdString() << " stays off";
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void cancel(QFileDialog& dialog) {
        clickButton(cancelButton(dialog));
        ASSERT_TRUE(waitForNoDialog());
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

    // Every text of `dialog` a user reads, with its contrast as drawn: the labels, the buttons,
    // the fields and the rows of the list at 4.5:1 or better, and a selected row at 3:1 or better
    // (Qt's own palette draws it white on a middle blue, 3.3:1).
    void expectReadable(QFileDialog& dialog, const std::string& picture) {
        const QImage image = dialog.grab().toImage();
        image.save(QString::fromStdString((run->artefacts / picture).string()));
        int texts = 0;
        const auto measure = [&](const QString& text, const QRect& area, double least = 4.5) {
            ++texts;
            EXPECT_GE(textContrast(image, area), least) << "'" << text.toStdString() << "' in " << picture;
        };
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (!widget->isVisible() || !widget->isEnabled() || widget->window() != &dialog)
                continue;
            const QRect area(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
            if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
                measure(label->text(), area);
            else if (auto* button = qobject_cast<QPushButton*>(widget); button && !button->text().isEmpty())
                measure(button->text(), area.adjusted(3, 3, -3, -3));
            else if (auto* field = qobject_cast<QLineEdit*>(widget); field && !field->text().isEmpty())
                measure(field->text(), area.adjusted(2, 2, -2, -2));
        }
        QAbstractItemView* view = fileList(dialog);
        ASSERT_NE(view, nullptr);
        bool selectedRow = false;
        for (int at = 0; at < view->model()->rowCount(view->rootIndex()); ++at) {
            const QModelIndex index = view->model()->index(at, 0, view->rootIndex());
            const QRect rect = view->visualRect(index).intersected(view->viewport()->rect());
            if (rect.height() < 4)
                continue;
            const bool selected = view->selectionModel()->isSelected(index);
            selectedRow |= selected;
            measure(index.data().toString(),
                    QRect(view->viewport()->mapTo(&dialog, rect.topLeft()), rect.size()),
                    selected ? 3.0 : 4.5);
        }
        EXPECT_TRUE(selectedRow) << "a selected row was measured in " << picture;
        EXPECT_GE(texts, 8) << picture;
    }
};

} // namespace

// Each dialog driven through a table of what users type and click: a plain name or a picked
// row with Return and with the button, a folder typed, "~", a relative path, "..", a file's
// path, a folder that is not there with and without a trailing slash, names with a blank and
// with letters beyond ASCII, and Cancel. A file or folder chosen reaches the model; a folder
// typed is entered; a path that is not there chooses nothing, the dialog staying with the
// typing and a word on what is not there.
TEST_F(Dialogs, EachDialogTakesWhatIsTypedOrPickedAsAUserMeansIt) {
    start();
    auto& music = *model->music();
    const fs::path home = QDir::homePath().toStdString();
    const fs::path root = ZazidEvoz::testkit::makeTemporaryFolder("chosen");
    const fs::path blank = root / "With Blank";
    const fs::path umlaut = root / "Pläylists ü";
    const fs::path sub = root / "sub";
    for (const fs::path& folder : {blank, umlaut, sub, root / "other"})
        fs::create_directories(folder);
    const fs::path first = writePlaylist(root / "a-first.m3u");
    const fs::path second = writePlaylist(root / "b-second.pls");
    const fs::path third = writePlaylist(root / "c-third.m3u");
    const fs::path evening = writePlaylist(blank / "evening list.m3u");
    const fs::path morning = writePlaylist(umlaut / "mörning.m3u");
    const fs::path typedFile = writePlaylist(root / "typed.m3u");
    const fs::path up = writePlaylist(root / "up.m3u");
    const fs::path notes = root / "notes.txt";
    std::ofstream(notes) << "not a playlist\n";
    // Exports made before, which a name typed with a slip names too.
    const std::string kept = "#EXTM3U\n#EXTINF:-1,Keep me\nhttp://127.0.0.1:9/keep\n";
    const fs::path stationsBefore = root / "Stations.m3u";
    const fs::path hiddenBefore = root / ".hidden.m3u";
    for (const fs::path& file : {stationsBefore, hiddenBefore})
        std::ofstream(file) << kept;
    fs::copy_file(colourPicture("0x6020c0"), root / "cover.png");
    fs::copy_file(colourPicture("0x60c020"), root / "cover two.png");
    fs::copy_file(colourPicture("0x20c060"), blank / "cover art.png");
    fs::copy_file(colourPicture("0xc06020"), umlaut / "bild ä.png");
    // Folders to add, one a case: a folder added twice would not show the second time.
    for (const char* name : {"Album Button", "Album Return", "Album Shown", "Album Down A", "Album Down B",
                             "Album Typed", "Album ö", "Album Up"})
        fs::create_directories(root / "albums" / name);
    const fs::path albums = root / "albums";
    const fs::path missing = root / "usb" / "Music";

    struct Case {
        std::string name;
        QString pick = {};  // a row clicked first, if any
        QString typed = {}; // typed into the name field, if anything
        enum class Press {
            returnKey,
            button,
            cancel,
            downThenButton,
            doubleClickThenButton
        } press = Press::returnKey;
        Expected outcome = chosen({});
        fs::path folder = {}; // where the dialog is before the case; the root when empty
        bool ahead = false;   // typed ahead of a busy window, which takes the keys all at once
    };
    using Press = Case::Press;
    struct Dialog {
        const char* name;
        std::function<void()> open;
        std::vector<Case> cases;
        // Whether what was chosen reached the model.
        std::function<bool(const std::vector<fs::path>&)> took;
        std::function<void()> then = [] {};
    };
    QQuickItem* preview = nullptr;
    const std::vector<Dialog> dialogs = {
        {"import",
         [&] { openStationsMenu("menuImportFile"); },
         {
             {"plain-return", {}, "a-first.m3u", Press::returnKey, chosen({first})},
             {"picked-return", "b-second.pls", {}, Press::returnKey, chosen({second})},
             {"picked-button", "c-third.m3u", {}, Press::button, chosen({third})},
             {"folder", {}, QString::fromStdString(sub.string()), Press::returnKey, enters(sub)},
             {"home", {}, "~", Press::returnKey, enters(home)},
             {"relative", {}, "With Blank/", Press::button, enters(blank)},
             {"parent", {}, "..", Press::returnKey, enters(root), sub},
             // Qt's list selects the folder above as ".." is typed; the path is what counts.
             {"relative-up", {}, "../other", Press::returnKey, enters(root / "other"), sub, true},
             {"relative-up-file", {}, "../up.m3u", Press::returnKey, chosen({up}), sub, true},
             {"file-path",
              {},
              QString::fromStdString(typedFile.string()),
              Press::button,
              chosen({typedFile})},
             {"blank", {}, "With Blank/evening list.m3u", Press::returnKey, chosen({evening})},
             {"non-ascii", {}, "Pläylists ü/mörning.m3u", Press::button, chosen({morning})},
             {"missing-folder",
              {},
              QString::fromStdString(missing.string()),
              Press::returnKey,
              refused("File not found")},
             {"missing-folder-slash",
              {},
              QString::fromStdString(missing.string()) + "/",
              Press::returnKey,
              refused("File not found")},
             {"cancel", "a-first.m3u", {}, Press::cancel},
         },
         [&](const std::vector<fs::path>& files) {
             return std::all_of(files.begin(), files.end(),
                                [&](const fs::path& file) { return hasStation(*model, stationLink(file)); });
         }},
        {"export",
         [&] { openStationsMenu("menuExport"); },
         {
             {"plain-return", {}, "plain", Press::returnKey, chosen({root / "plain.m3u"})},
             {"plain-button", {}, "plain button", Press::button, chosen({root / "plain button.m3u"})},
             {"in-subfolder", {}, "sub/z", Press::returnKey, chosen({sub / "z.m3u"})},
             {"home", {}, "~/x", Press::returnKey, chosen({home / "x.m3u"})},
             {"folder", {}, QString::fromStdString(sub.string()), Press::returnKey, enters(sub)},
             {"folder-named", {}, "other", Press::button, enters(root / "other")},
             {"folder-slash", {}, "With Blank/", Press::returnKey, enters(blank)},
             {"parent", {}, "..", Press::returnKey, enters(root), sub},
             {"relative-up", {}, "../up list", Press::returnKey, chosen({root / "up list.m3u"}), sub, true},
             {"blank", {}, "With Blank/new list", Press::button, chosen({blank / "new list.m3u"})},
             {"non-ascii", {}, "Pläylists ü/ä", Press::returnKey, chosen({umlaut / "ä.m3u"})},
             {"missing-folder",
              {},
              QString::fromStdString((missing / "x").string()),
              Press::returnKey,
              refused(fmt::format("“{}” does not exist.", missing.string()))},
             {"missing-folder-slash",
              {},
              "newdir/",
              Press::button,
              refused(fmt::format("“{}” does not exist.", (root / "newdir").string()))},
             {"missing-relative",
              {},
              "../usb/Music/stations",
              Press::returnKey,
              refused(fmt::format("“{}” does not exist.", missing.string())),
              sub},
             {"file-as-folder",
              {},
              "notes.txt/x",
              Press::returnKey,
              refused(fmt::format("“{}” is not a folder.", notes.string()))},
             // The file written is the one asked about, however the name is typed.
             {"replace-dot", {}, "Stations.", Press::returnKey, asks(stationsBefore)},
             {"replace-dot-button", {}, "Stations.", Press::button, asks(stationsBefore)},
             {"replace-hidden", {}, ".hidden", Press::returnKey, asks(hiddenBefore)},
             {"replace-extension-dot", {}, "Stations.m3u.", Press::returnKey, asks(stationsBefore)},
             {"replace-dots", {}, "Stations..", Press::returnKey, asks(stationsBefore)},
             {"replace-blank", {}, "Stations ", Press::button, asks(stationsBefore)},
             {"new-dot", {}, "fresh.", Press::returnKey, chosen({root / "fresh.m3u"})},
             {"new-blank", {}, "fresh two ", Press::button, chosen({root / "fresh two.m3u"})},
             // Double quotes are part of the name, not a list of names.
             {"quotes", {}, "my \"best\" list", Press::returnKey, chosen({root / "my \"best\" list.m3u"})},
             {"cancel", {}, "cancelled", Press::cancel},
         },
         [&](const std::vector<fs::path>& files) {
             return std::all_of(files.begin(), files.end(), [&](const fs::path& file) {
                 return fs::exists(file) && urlsIn(file) == stationURLs(*model);
             });
         }},
        {"add-folder",
         [&] { openManageMenu("manageAddFolder"); },
         {
             {"picked-button", "Album Button", {}, Press::button, chosen({albums / "Album Button"}), albums},
             // Return on a picked folder enters it, as a double click does.
             {"picked-return", "Album Return", {}, Press::returnKey, enters(albums / "Album Return"), albums},
             {"shown", {}, {}, Press::doubleClickThenButton, chosen({albums / "Album Shown"}), albums},
             {"picked-down",
              "Album Down A",
              {},
              Press::downThenButton,
              chosen({albums / "Album Down B"}),
              albums},
             {"typed",
              {},
              QString::fromStdString((albums / "Album Typed").string()),
              Press::returnKey,
              chosen({albums / "Album Typed"})},
             {"non-ascii", {}, "albums/Album ö", Press::button, chosen({albums / "Album ö"})},
             {"parent", {}, "..", Press::returnKey, enters(root), sub},
             {"relative-up",
              {},
              "../Album Up",
              Press::returnKey,
              chosen({albums / "Album Up"}),
              albums / "Album Shown",
              true},
             {"file-path",
              {},
              QString::fromStdString(notes.string()),
              Press::returnKey,
              refused(fmt::format("“{}” is not a folder.", notes.string()))},
             {"missing-folder",
              {},
              QString::fromStdString(missing.string()),
              Press::returnKey,
              refused("Directory not found")},
             {"missing-folder-slash",
              {},
              QString::fromStdString(missing.string()) + "/",
              Press::returnKey,
              refused("Directory not found")},
             {"cancel", "sub", {}, Press::cancel},
         },
         [&](const std::vector<fs::path>& folders) {
             return pumpUntil([&] {
                 return std::all_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
                     const auto& added = music.folders();
                     return std::find(added.begin(), added.end(), folder) != added.end();
                 });
             });
         }},
        {"cover",
         [&] {
             openCoverDialog("Night Bus");
             preview = shown("tagCover");
         },
         {
             {"plain-return", {}, "cover.png", Press::returnKey, chosen({root / "cover.png"})},
             {"picked-button", "cover two.png", {}, Press::button, chosen({root / "cover two.png"})},
             {"blank", {}, "With Blank/cover art.png", Press::returnKey, chosen({blank / "cover art.png"})},
             {"non-ascii", {}, "Pläylists ü/bild ä.png", Press::button, chosen({umlaut / "bild ä.png"})},
             {"home", {}, "~", Press::returnKey, enters(home)},
             {"missing-file", {}, "gone.png", Press::returnKey, refused("File not found")},
             {"cancel", "cover.png", {}, Press::cancel},
         },
         [&](const std::vector<fs::path>& files) {
             return preview != nullptr &&
                    preview->property("file").toString().toStdString() == files.front().string();
         },
         [&] { ui->music()->setEditing(std::nullopt); }},
    };

    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        for (const Case& c : dialog.cases) {
            SCOPED_TRACE(c.name);
            const auto stations = stationURLs(*model);
            const auto folders = music.folders();
            const std::string cover =
                preview != nullptr ? preview->property("file").toString().toStdString() : "";
            dialog.open();
            QFileDialog* shown = dialogOnScreen();
            ASSERT_NE(shown, nullptr);
            // Where the user went before: the dialog's own doing, not what is tried here.
            shown->setDirectory(QString::fromStdString((c.folder.empty() ? root : c.folder).string()));
            QSignalSpy selected(shown, &QFileDialog::filesSelected);
            if (!c.pick.isEmpty()) {
                ASSERT_NO_FATAL_FAILURE(clickRow(*shown, c.pick));
                ASSERT_TRUE(pumpUntil([&] { return nameField(*shown)->text() == c.pick; }))
                    << "the name field shows the row picked: " << nameField(*shown)->text().toStdString();
            }
            MessageAnswer answer(c.outcome.kind == Expected::Kind::asks ? QMessageBox::No : QMessageBox::Ok);
            if (c.ahead) {
                ASSERT_NO_FATAL_FAILURE(typeAhead(*shown, c.typed));
            } else if (!c.typed.isEmpty()) {
                ASSERT_NO_FATAL_FAILURE(typeName(*shown, c.typed));
            }
            const QString typing = c.ahead ? c.typed : nameField(*shown)->text();
            switch (c.press) {
            case Press::returnKey:
                if (!c.ahead)
                    press("Return");
                break;
            case Press::button:
                clickButton(acceptButton(*shown));
                break;
            case Press::cancel:
                clickButton(cancelButton(*shown));
                break;
            case Press::downThenButton:
                // The list shows its rows as they come and sorts them a moment later: the row
                // below is the next name once they are sorted, as a user sees them.
                ASSERT_TRUE(pumpUntil([&] { return sortedByName(*fileList(*shown)); }));
                press("Down");
                ASSERT_TRUE(pumpUntil([&] { return nameField(*shown)->text() == "Album Down B"; }))
                    << "Down picks the next row: " << nameField(*shown)->text().toStdString();
                clickButton(acceptButton(*shown));
                break;
            case Press::doubleClickThenButton:
                ASSERT_NO_FATAL_FAILURE(doubleClickRow(*shown, "Album Shown"));
                ASSERT_TRUE(pumpUntil([&] {
                    return shown->directory().absolutePath().toStdString() ==
                           (albums / "Album Shown").string();
                }));
                clickButton(acceptButton(*shown));
                break;
            }

            if (c.press == Press::cancel) {
                ASSERT_TRUE(waitForNoDialog());
                pumpFor(200ms); // a while in which nothing may come of it
                EXPECT_EQ(selected.count(), 0);
                EXPECT_EQ(stationURLs(*model), stations);
                EXPECT_EQ(music.folders(), folders);
                EXPECT_FALSE(fs::exists(root / "cancelled.m3u"));
                if (preview != nullptr) {
                    EXPECT_EQ(preview->property("file").toString().toStdString(), cover);
                }
                continue;
            }
            switch (c.outcome.kind) {
            case Expected::Kind::chosen: {
                ASSERT_TRUE(waitForNoDialog())
                    << "the dialog chose nothing; it shows " << shown->directory().path().toStdString()
                    << ", the field holds " << nameField(*shown)->text().toStdString() << ", said "
                    << answer.texts().join(" / ").toStdString();
                ASSERT_EQ(selected.count(), 1);
                QStringList expected;
                for (const fs::path& path : c.outcome.paths)
                    expected << QString::fromStdString(path.string());
                // A path typed relative to the folder shown comes as such: "/a/sub/../b".
                QStringList files;
                for (const QString& file : selected.front().front().toStringList())
                    files << QDir::cleanPath(file);
                EXPECT_EQ(files.join(" | ").toStdString(), expected.join(" | ").toStdString());
                EXPECT_TRUE(pumpUntil([&] { return dialog.took(c.outcome.paths); })) << "the model took it";
                EXPECT_EQ(answer.boxes(), 0) << answer.texts().join(" / ").toStdString();
                break;
            }
            case Expected::Kind::enters:
                ASSERT_TRUE(pumpUntil([&] {
                    return shown->directory().absolutePath().toStdString() ==
                           c.outcome.paths.front().string();
                })) << "it shows "
                    << shown->directory().absolutePath().toStdString();
                EXPECT_TRUE(shown->isVisible());
                EXPECT_EQ(selected.count(), 0);
                EXPECT_EQ(answer.boxes(), 0) << answer.texts().join(" / ").toStdString();
                cancel(*shown);
                break;
            case Expected::Kind::refused:
            case Expected::Kind::asks: {
                const bool asks = c.outcome.kind == Expected::Kind::asks;
                // A file written unasked closes the dialog.
                ASSERT_TRUE(pumpUntil([&] { return answer.boxes() > 0 || dialogShown() == nullptr; }));
                ASSERT_EQ(answer.boxes(), 1)
                    << (asks ? "replaced without a question" : "the dialog says nothing") << "; it chose "
                    << (selected.isEmpty()
                            ? std::string("nothing")
                            : selected.front().front().toStringList().join(" | ").toStdString());
                EXPECT_TRUE(answer.texts().front().contains(QString::fromStdString(c.outcome.said)))
                    << answer.texts().front().toStdString();
                ASSERT_TRUE(pumpUntil([&] { return QApplication::activeModalWidget() == shown; }));
                EXPECT_TRUE(shown->isVisible()) << "the dialog stays";
                EXPECT_EQ(nameField(*shown)->text(), typing) << "with the typing";
                EXPECT_EQ(selected.count(), 0);
                EXPECT_EQ(stationURLs(*model), stations);
                EXPECT_EQ(music.folders(), folders);
                EXPECT_FALSE(fs::exists(root / "usb")) << "no folder is made";
                EXPECT_FALSE(fs::exists(root / "newdir"));
                if (asks) {
                    EXPECT_EQ(fileText(c.outcome.paths.front()), kept) << "No keeps the file";
                }
                cancel(*shown);
                break;
            }
            }
        }
        dialog.then();
    }
}

// The save dialog says Save, proposes the program's name, and asks once before it replaces a
// file (also one named without its ".m3u"): No keeps the file and the dialog, Yes replaces it.
TEST_F(Dialogs, ExportProposesANameAndAsksOnceBeforeReplacingAFile) {
    start();
    const fs::path folder = ZazidEvoz::testkit::makeTemporaryFolder("replace");
    const fs::path existing = folder / "mine.m3u";
    std::ofstream(existing) << "#EXTM3U\n#EXTINF:-1,Keep me\nhttp://127.0.0.1:9/keep\n";
    const std::string before = fileText(existing);

    openStationsMenu("menuExport");
    QFileDialog* dialog = dialogOnScreen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(acceptButton(*dialog)->text().remove('&'), "Save");
    EXPECT_EQ(nameField(*dialog)->text(), "ZintraRadio.m3u");
    dialog->setDirectory(QString::fromStdString(folder.string()));
    for (const QString& typed : {QStringLiteral("mine"), QStringLiteral("mine.m3u")}) {
        SCOPED_TRACE(typed.toStdString());
        ASSERT_NO_FATAL_FAILURE(typeName(*dialog, typed));
        MessageAnswer no(QMessageBox::No);
        press("Return");
        ASSERT_TRUE(
            pumpUntil([&] { return no.boxes() == 1 && QApplication::activeModalWidget() == dialog; }));
        EXPECT_TRUE(no.texts().front().contains("“mine.m3u” already exists"))
            << no.texts().front().toStdString();
        EXPECT_TRUE(dialog->isVisible()) << "No keeps the dialog";
    }
    pumpFor(200ms); // a while in which the file may not change
    EXPECT_EQ(fileText(existing), before) << "No keeps the file";

    ASSERT_NO_FATAL_FAILURE(typeName(*dialog, "mine"));
    MessageAnswer yes(QMessageBox::Yes);
    clickButton(acceptButton(*dialog));
    ASSERT_TRUE(waitForNoDialog());
    EXPECT_EQ(yes.boxes(), 1) << "asked once";
    ASSERT_TRUE(pumpUntil([&] { return fileText(existing) != before; }));
    EXPECT_EQ(urlsIn(existing), stationURLs(*model));
}

// Choose Cover… shows the picture chosen in the tag editor, and Save writes it into the file.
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

    const fs::path picture = colourPicture("0x20c060");
    click("tagChooseCover");
    QFileDialog* dialog = dialogOnScreen();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeName(*dialog, QString::fromStdString(picture.string())));
    press("Return");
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

// Each dialog starts in a folder that fits it, and then where a dialog of its kind was last
// accepted, also after its panel was made anew. It comes over the main window, which it keeps
// from input while it shows, and reads well.
TEST_F(Dialogs, EachDialogStartsInAFittingFolderOverTheWindowAndReadable) {
    start();
    const QString home = QDir::homePath();
    const auto expectOverTheWindow = [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowHandle()->transientParent(), &window());
        EXPECT_EQ(QGuiApplication::modalWindow(), dialog.windowHandle());
        EXPECT_TRUE(window().geometry().contains(dialog.geometry().center()));
    };

    openStationsMenu("menuImportFile");
    QFileDialog* dialog = dialogOnScreen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), home);
    expectOverTheWindow(*dialog);
    const fs::path lists = ZazidEvoz::testkit::makeTemporaryFolder("lists");
    for (const char* name : {"a-evening.m3u", "b-morning.pls", "c-night.m3u"})
        writePlaylist(lists / name);
    dialog->setDirectory(QString::fromStdString(lists.string()));
    ASSERT_NO_FATAL_FAILURE(clickRow(*dialog, "b-morning.pls"));
    expectReadable(*dialog, "windowrun-dialog-import.png");
    press("Return");
    ASSERT_TRUE(waitForNoDialog());
    show("favorites"); // the stations panel and its dialogs go
    openStationsMenu("menuImportFile");
    dialog = dialogOnScreen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), lists.string());
    cancel(*dialog);

    openStationsMenu("menuExport");
    dialog = dialogOnScreen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), home);
    expectOverTheWindow(*dialog);
    cancel(*dialog);

    openManageMenu("manageAddFolder");
    dialog = dialogOnScreen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), ZazidEvoz::MediaFolders::root().string());
    expectOverTheWindow(*dialog);
    cancel(*dialog);

    const fs::path track = openCoverDialog("Night Bus");
    dialog = dialogOnScreen();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), track.parent_path().string());
    expectOverTheWindow(*dialog);
    cancel(*dialog);
    ui->music()->setEditing(std::nullopt);
}

// A path typed ahead of a busy window, Return and all, is chosen as typed. Qt's dialog selects in
// its list the folder ".." names as the path is typed; taking the keys at once, it came to Return
// with that folder still selected and chose it as well: "../Album" added the folder above too.
TEST_F(Dialogs, AFolderPathTypedAheadOfABusyWindowIsChosenAsTyped) {
    const fs::path root = ZazidEvoz::testkit::makeTemporaryFolder("ahead");
    for (const char* name : {"start", "sub", "Album 1", "Album 2", "Album 3"})
        fs::create_directories(root / name);
    for (const char* album : {"Album 1", "Album 2", "Album 3"}) {
        SCOPED_TRACE(album);
        FileChooser chooser;
        chooser.setProperty("fileMode", QVariant::fromValue(FileChooser::FileMode::OpenFolder));
        QSignalSpy accepted(&chooser, &FileChooser::accepted);
        chooser.open(QString::fromStdString((root / "start").string()));
        QFileDialog* dialog = dialogOnScreen();
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(QString::fromStdString((root / "sub").string()));
        ASSERT_NO_FATAL_FAILURE(typeAhead(*dialog, QStringLiteral("../") + QString::fromLatin1(album)));
        ASSERT_TRUE(pumpUntil([&] { return accepted.count() == 1; }));
        std::vector<std::string> chosen;
        for (const QUrl& url : chooser.selectedFiles())
            chosen.push_back(url.toLocalFile().toStdString());
        EXPECT_EQ(chosen, std::vector<std::string>{(root / album).string()});
    }
}
