#include "kit/FileDialogs.hpp"

#include "ZazidEvoz/core/MediaFolders.hpp"
#include "state/QtValues.hpp"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlFile>
#include <QQuickItem>
#include <QSignalBlocker>
#include <QUrl>
#include <QWindow>
#include <cstdio>
#include <vector>

namespace ZintraRadio {

namespace {

// FileDialog.SaveFile of QtQuick.Dialogs.
constexpr int saveFileMode = 2;

QString localPath(const QString& pathOrURL) {
    const QUrl url(pathOrURL);
    return url.isLocalFile() ? url.toLocalFile() : pathOrURL;
}

// The folder `startAt` means: itself, or the folder of the file it names; else home.
QString folderMeant(const QString& startAt) {
    const QString path = localPath(startAt);
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.isDir())
            return info.absoluteFilePath();
        if (info.absoluteDir().exists())
            return info.absolutePath();
    }
    return QDir::homePath();
}

QColor windowText(const QObject* palette) {
    return palette != nullptr ? palette->property("windowText").value<QColor>() : QColor();
}

// Qt 6.4 does not hand a popup's new palette down to every control in it: those under plain
// items (the footer's layout, the list's scroll bar) keep the window's. Each such one gets it.
void handDown(QQuickItem& item, const QVariant& palette) {
    const QColor text = windowText(palette.value<QObject*>());
    for (QQuickItem* child : item.childItems()) {
        // Plain items have no palette of their own (setProperty would add a dynamic one).
        const bool hasPalette = child->metaObject()->indexOfProperty("palette") >= 0;
        if (hasPalette && windowText(child->property("palette").value<QObject*>()) != text)
            child->setProperty("palette", palette);
        handDown(*child, palette);
    }
}

// Qt's fallback dialogs live as children of the window they opened in, and keep living there
// between openings.
std::vector<QObject*> fallbacks() {
    std::vector<QObject*> found;
    for (QWindow* window : QGuiApplication::allWindows())
        for (QObject* child : window->children())
            if (child->inherits("QQuickFileDialogImpl") || child->inherits("QQuickFolderDialogImpl"))
                found.push_back(child);
    return found;
}

// Every fallback gets the theme's dialog palette, looked up where `dialog` was declared: also
// those opened before, which keep theirs between openings.
void paintFallbacks(QObject& dialog) {
    QQmlContext* context = qmlContext(&dialog);
    if (context == nullptr)
        return;
    QQmlExpression lookup(context, &dialog, QStringLiteral("Theme.dialogPalette"));
    const QVariant palette = lookup.evaluate();
    if (lookup.hasError() || palette.isNull())
        return;
    for (QObject* fallback : fallbacks()) {
        fallback->setProperty("palette", palette);
        const auto* content = fallback->property("contentItem").value<QQuickItem*>();
        if (content != nullptr && content->parentItem() != nullptr)
            handDown(*content->parentItem(), palette);
    }
}

// Qt's fallback folder dialog picks a row of every folder it enters by itself (the first
// subfolder; going up, the folder it came from), and Open then chooses that row instead of the
// folder the user went into. This keeps the folder shown as the choice until the user picks a
// row: a click, or the arrow keys, on the dialog's list.
class FolderShownChoice : public QObject {
    Q_OBJECT

public:
    explicit FolderShownChoice(QObject& fallback) : QObject(&fallback), fallback_(fallback) {
        setObjectName(QStringLiteral("folderShownChoice"));
    }

public Q_SLOTS:
    void choose() {
        // The fallback's content is the list of subfolders. Unannounced: the dialog takes an
        // announced change of its current row for the user's pick.
        auto* list = fallback_.property("contentItem").value<QQuickItem*>();
        if (list != nullptr && list->metaObject()->indexOfProperty("currentIndex") >= 0) {
            const QSignalBlocker quiet(list);
            list->setProperty("currentIndex", -1);
        }
        fallback_.setProperty("selectedFolder", fallback_.property("currentFolder"));
    }

private:
    QObject& fallback_;
};

// Qt 6.4's fallback dialogs crash on entering a folder whose path is the end of the path of the
// folder they show, slashes aside: "/a/b/" to "/a/b", "/srv/tmp" to "/tmp". To pick a row they
// look for the new path in the old one and read the first name after it, and there is none.
// True where Qt's test (a plain search for the new path in the old) finds such a move.
bool tripsQt(const QString& from, const QString& to) {
    const qsizetype at = to.isEmpty() ? -1 : from.indexOf(to);
    if (at < 0)
        return false;
    for (const QChar c : QStringView(from).mid(at + to.size()))
        if (c != QLatin1Char('/'))
            return false;
    return true;
}

// The folder a fallback shows, as Qt reads it.
QString folderOf(const QObject& fallback) {
    return QQmlFile::urlToLocalFileOrQrc(fallback.property("currentFolder").toUrl());
}

// Has `fallback` show `folder` (a clean absolute path). Where the move would trip Qt it goes
// through no folder at all, the one move Qt leaves out of that search both ways; a folder in
// between would be listed, and its rows made, for nothing.
void enterFolder(QObject& fallback, const QString& folder) {
    const QUrl target = QUrl::fromLocalFile(folder);
    if (fallback.property("currentFolder").toUrl() == target)
        return;
    if (tripsQt(folderOf(fallback), folder))
        fallback.setProperty("currentFolder", QUrl());
    fallback.setProperty("currentFolder", target);
}

// The path typed into a fallback's path field is taken here, not by Qt: Qt moves the dialog
// wherever the text points (into the crash above, into a file as a folder, or, for a relative
// path, somewhere below the program's working folder, where a save dialog also writes), and
// Return does not always close the field. Here "~" is the home folder, a relative path starts
// from the folder shown, and the path is written plainly. A folder is entered; in a folder
// dialog a file's folder is; a file (in a save dialog also a new one in a folder that is there)
// goes on to Qt, which chooses it; and the field closes. A path that is not there (in a save
// dialog: a new file's folder) chooses nothing: Qt's dialog would close the field and drop the
// typing, or, from Open, choose the folder shown instead. The field stays open with what was
// typed, and a line under the path bar says what is not there until the typing changes.
//
// In a folder dialog the field also turns Open off while it is open, and a press on Open
// dropped what was typed: Open is kept on, and a press takes the path typed first. (A file
// dialog's Open or Save stays off while the field is open.)
//
// A save dialog's "File name" field takes a path too, and Qt would put whatever is typed there
// after the folder shown ("/a" + "/" + "/b/new.m3u"): Return there, and a press on Save, take it
// here first. A name in a folder that is there goes on to Qt as a plain name, the dialog first
// entering its folder; a folder is entered and the name left empty, and a new file's folder that
// is not there is said as above: either keeps the press from Save.
class TypedPath : public QObject {
    Q_OBJECT

public:
    TypedPath(QObject& fallback, QQuickItem& field, QQuickItem* open, QQuickItem* column, QQuickItem* name)
        : QObject(&fallback), fallback_(fallback), field_(field), open_(open), column_(column), name_(name) {
        setObjectName(QStringLiteral("typedPath"));
        field_.installEventFilter(this);
        if (open_ != nullptr)
            open_->installEventFilter(this);
        if (name_ != nullptr)
            name_->installEventFilter(this);
    }

    // Watches `save`, the file dialog's accept button as the dialog opens now (Open, labelled
    // Save where it saves).
    void watchSave(QQuickItem* save) {
        if (save == save_)
            return;
        if (save_ != nullptr)
            save_->removeEventFilter(this);
        save_ = save;
        if (save_ != nullptr)
            save_->installEventFilter(this);
    }

public Q_SLOTS:
    void keepOpenOn() {
        if (open_ != nullptr && !open_->isEnabled() && field_.isVisible() &&
            !fallback_.property("selectedFolder").toUrl().isEmpty())
            open_->setEnabled(true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &field_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && field_.isVisible())
                return take() != Taken::byQt;
        }
        if (watched == name_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && saving())
                return takeName() != Taken::byQt;
        }
        // Before the press takes the focus from the field, which drops what was typed. A path
        // that is not there keeps the press, and its release, from Open.
        if (watched == open_ && event->type() == QEvent::MouseButtonPress) {
            heldPress_ = field_.isVisible() && take() == Taken::missing;
            if (heldPress_)
                return true;
        }
        // Before the press takes the focus from the name field, which hands the name to Qt.
        if (watched == save_ && event->type() == QEvent::MouseButtonPress) {
            heldPress_ = saving() && takeName() != Taken::byQt;
            if (heldPress_)
                return true;
        }
        if ((watched == open_ || watched == save_) && event->type() == QEvent::MouseButtonRelease &&
            heldPress_) {
            heldPress_ = false;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    enum class Taken { here, byQt, missing };

    // `typed` as a clean absolute path: "~" is home, a relative path starts from the folder shown.
    QString pathOf(const QString& typed) const {
        QString path = typed;
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = QDir::homePath() + path.mid(1);
        else if (QDir::isRelativePath(path))
            path = QDir(folderOf(fallback_)).filePath(path);
        return QDir::cleanPath(path);
    }

    // Qt is to handle the path where it says so, the path now written in the field plainly.
    Taken take() {
        const QString typed = field_.property("text").toString();
        const QString path = pathOf(typed);
        const QFileInfo info(path);
        const bool folders = fallback_.inherits("QQuickFolderDialogImpl");
        // A new file's name counts where its folder is there.
        const bool newFile = !folders && saving() && !typed.endsWith(QLatin1Char('/'));
        if (info.isDir()) {
            enterFolder(fallback_, path);
        } else if (info.exists() && folders) {
            enterFolder(fallback_, info.absolutePath());
        } else if (!folders && (info.exists() || (newFile && info.absoluteDir().exists()))) {
            field_.setProperty("text", path);
            return Taken::byQt;
        } else {
            sayMissing(field_, typed, newFile ? info.absolutePath() : path);
            return Taken::missing;
        }
        // The field closes as it loses the focus; the list takes it, as when the dialog opens.
        if (field_.hasActiveFocus())
            if (auto* list = fallback_.property("contentItem").value<QQuickItem*>())
                list->forceActiveFocus();
        if (field_.isVisible())
            field_.setFocus(false);
        return Taken::here;
    }

    // The save dialog's name field: Qt is to handle the name where it says so, the name now
    // a plain one in the folder shown.
    Taken takeName() {
        const QString typed = name_->property("text").toString();
        const bool path = typed.contains(QLatin1Char('/')) || typed.startsWith(QLatin1Char('~')) ||
                          typed == QLatin1String(".") || typed == QLatin1String("..");
        if (!path)
            return Taken::byQt;
        const QFileInfo info(pathOf(typed));
        if (info.isDir()) {
            enterFolder(fallback_, info.filePath());
            name_->setProperty("text", QString());
            return Taken::here;
        }
        if (!info.absoluteDir().exists()) {
            sayMissing(*name_, typed, info.absolutePath());
            return Taken::missing;
        }
        enterFolder(fallback_, info.absolutePath());
        name_->setProperty("text", info.fileName());
        return Taken::byQt;
    }

    // Shows under the path bar that `missing` is not there, while `field` is on screen and holds
    // `typed`.
    void sayMissing(QQuickItem& field, const QString& typed, const QString& missing) {
        if (message_ == nullptr && column_ != nullptr)
            message_ = makeMessage(*column_);
        if (message_ == nullptr)
            return;
        //% "“%1” does not exist."
        message_->setProperty("text", qtText(localizedText(QT_TRID_NOOP("error.pathMissing"), {missing})));
        message_->setProperty("field", QVariant::fromValue(&field));
        message_->setProperty("shownFor", typed);
    }

    // A line of the dialog's header, below the path bar; in dark red, readable on the light
    // header of the dialog palette.
    QQuickItem* makeMessage(QQuickItem& column) {
        QQmlEngine* engine = qmlEngine(&fallback_);
        if (engine == nullptr)
            return nullptr;
        QQmlComponent component(engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Label {
                objectName: "typedPathMissing"
                property Item field
                property string shownFor
                width: parent ? parent.width : 0
                visible: field !== null && field.visible && field.text === shownFor
                wrapMode: Text.Wrap
                color: "#a3190f"
                // Said of one typing: a later one, in this opening or the next, is not yet taken.
                Connections {
                    target: field
                    function onVisibleChanged() { if (!field.visible) shownFor = "" }
                }
            })",
                          QUrl(QStringLiteral("qrc:/zintraradio/TypedPathMissing.qml")));
        auto* label = qobject_cast<QQuickItem*>(component.create(qmlContext(&column)));
        if (label == nullptr) {
            std::fprintf(stderr, "ZintraRadio: the dialog's message cannot show: %s\n",
                         qPrintable(component.errorString().trimmed()));
            return nullptr;
        }
        label->setParent(&column);
        label->setParentItem(&column);
        return label;
    }

    // A save dialog shows the field for the new file's name.
    bool saving() const {
        const auto* name = fallback_.findChild<QQuickItem*>(QStringLiteral("fileNameTextField"));
        return name != nullptr && name->isVisible();
    }

    QObject& fallback_;
    QQuickItem& field_;
    QQuickItem* open_;
    QQuickItem* column_; // the header's column, where the message goes
    QQuickItem* name_;   // a file dialog's name field, shown when it saves
    QPointer<QQuickItem> save_;
    QPointer<QQuickItem> message_;
    bool heldPress_ = false;
};

void follow(QObject& sender, const char* signal, QObject& receiver, const char* slot) {
    const int from = sender.metaObject()->indexOfSignal(signal);
    const int to = receiver.metaObject()->indexOfSlot(slot);
    if (from >= 0 && to >= 0)
        QObject::connect(&sender, sender.metaObject()->method(from), &receiver,
                         receiver.metaObject()->method(to));
}

QQuickItem* firstOfClass(QQuickItem& root, const char* className) {
    for (QQuickItem* child : root.childItems()) {
        if (child->inherits(className))
            return child;
        if (QQuickItem* found = firstOfClass(*child, className))
            return found;
    }
    return nullptr;
}

// The fallback's standard button `which` ("Open", "Cancel"), if it shows one. A folder
// fallback's footer is its button box; a file fallback's holds one among its fields.
QQuickItem* standardButton(QObject& fallback, const char* which) {
    auto* footer = fallback.property("footer").value<QQuickItem*>();
    QQuickItem* box = footer == nullptr || footer->inherits("QQuickDialogButtonBox")
                          ? footer
                          : firstOfClass(*footer, "QQuickDialogButtonBox");
    QQmlContext* context = box != nullptr ? qmlContext(box) : nullptr;
    if (context == nullptr)
        return nullptr;
    // Every style's fallback imports the templates as T.
    QQmlExpression lookup(context, box,
                          QStringLiteral("standardButton(T.Dialog.%1)").arg(QLatin1String(which)));
    auto* button = lookup.evaluate().value<QQuickItem*>();
    return lookup.hasError() ? nullptr : button;
}

// The path field of a fallback, the Open button of a folder fallback and the name field of a
// file fallback get a TypedPath, once; the Save button a file fallback shows, at every opening.
void mendTypedPaths(QObject& fallback) {
    const bool folders = fallback.inherits("QQuickFolderDialogImpl");
    auto* typed = fallback.findChild<TypedPath*>(QStringLiteral("typedPath"), Qt::FindDirectChildrenOnly);
    if (typed != nullptr) {
        if (!folders)
            typed->watchSave(standardButton(fallback, "Open"));
        return;
    }
    auto* header = fallback.property("header").value<QQuickItem*>();
    QQuickItem* bar = header != nullptr ? firstOfClass(*header, "QQuickFolderBreadcrumbBar") : nullptr;
    auto* field = bar != nullptr ? bar->property("textField").value<QQuickItem*>() : nullptr;
    if (field == nullptr)
        return;
    QQuickItem* open = folders ? standardButton(fallback, "Open") : nullptr;
    if (folders && open == nullptr)
        return;
    auto* name = folders ? nullptr : fallback.findChild<QQuickItem*>(QStringLiteral("fileNameTextField"));
    typed = new TypedPath(fallback, *field, open, bar->parentItem(), name);
    if (open != nullptr) {
        follow(*open, "enabledChanged()", *typed, "keepOpenOn()");
        typed->keepOpenOn();
    } else {
        // Qt's save dialog shows its Open button labelled Save.
        typed->watchSave(standardButton(fallback, "Open"));
    }
}

// Each folder fallback chooses the folder it shows: now, and after each folder it enters. Every
// fallback's path field gets its mend.
void mendFallbacks() {
    for (QObject* fallback : fallbacks()) {
        if (!fallback->inherits("QQuickFolderDialogImpl"))
            continue;
        auto* choice = fallback->findChild<FolderShownChoice*>(QStringLiteral("folderShownChoice"),
                                                               Qt::FindDirectChildrenOnly);
        if (choice == nullptr) {
            choice = new FolderShownChoice(*fallback);
            // Qt picks its row before it announces the folder: the choice comes after it.
            follow(*fallback, "currentFolderChanged(QUrl)", *choice, "choose()");
        }
        choice->choose();
    }
    for (QObject* fallback : fallbacks())
        mendTypedPaths(*fallback);
}

// Notes the folder a dialog was accepted in, for the next dialog of its name.
class FolderMemory : public QObject {
    Q_OBJECT

public:
    FolderMemory(QObject& dialog, std::map<QString, QString>& folders)
        : QObject(&dialog), dialog_(dialog), folders_(folders) {
        setObjectName(QStringLiteral("folderMemory"));
    }

public Q_SLOTS:
    void accepted() {
        // A file's folder; for a chosen folder the one that holds it, to choose its siblings.
        const bool folderDialog = dialog_.metaObject()->indexOfProperty("selectedFolder") >= 0;
        const QUrl chosen = dialog_.property(folderDialog ? "selectedFolder" : "selectedFile").toUrl();
        if (chosen.isLocalFile())
            folders_[dialog_.objectName()] = QFileInfo(QDir::cleanPath(chosen.toLocalFile())).absolutePath();
    }

private:
    QObject& dialog_;
    std::map<QString, QString>& folders_;
};

// The fallback type of a QtQuick.Dialogs dialog, by its C++ class (QML may derive from it).
QString fallbackType(const QObject& dialog) {
    for (const QMetaObject* meta = dialog.metaObject(); meta != nullptr; meta = meta->superClass()) {
        const QLatin1String name(meta->className());
        if (name == QLatin1String("QQuickFolderDialog"))
            return QStringLiteral("FolderDialog");
        if (name == QLatin1String("QQuickFileDialog"))
            return QStringLiteral("FileDialog");
    }
    return {};
}

} // namespace

FileDialogs* FileDialogs::create(QQmlEngine*, QJSEngine*) {
    static FileDialogs* dialogs = new FileDialogs();
    QQmlEngine::setObjectOwnership(dialogs, QQmlEngine::CppOwnership);
    return dialogs;
}

bool FileDialogs::fallbackBuilds(QQmlEngine& engine, const QString& type, QString* reason) {
    // The document Qt 6 itself loads for its fallback. Compiled, not created: the engine keeps
    // the compiled type for the dialog's own use. Where a Qt keeps it elsewhere, Qt decides.
    const QString document =
        QStringLiteral(":/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/%1.qml").arg(type);
    if (!QFile::exists(document))
        return true;
    QQmlComponent probe(&engine, QUrl(QLatin1String("qrc") + document));
    if (probe.isReady())
        return true;
    if (reason != nullptr)
        *reason = probe.errorString().trimmed().replace(QLatin1Char('\n'), QLatin1String("; "));
    return false;
}

QString FileDialogs::musicFolder() const {
    return QString::fromStdString(ZazidEvoz::MediaFolders::root().string());
}

void FileDialogs::startIn(QObject& dialog, const QString& startAt) const {
    QString folder = QDir::cleanPath(folderMeant(startAt));
    if (const auto last = lastFolders_.find(dialog.objectName());
        !dialog.objectName().isEmpty() && last != lastFolders_.end() && QFileInfo(last->second).isDir())
        folder = last->second;
    if (dialog.property("fileMode").toInt() == saveFileMode && fallbackType(dialog) == QLatin1String("FileDialog")) {
        const QFileInfo suggested(localPath(startAt));
        const QString name = !startAt.isEmpty() && !suggested.isDir()
                                 ? suggested.fileName()
                                 : QFileInfo(dialog.property("selectedFile").toUrl().toLocalFile()).fileName();
        dialog.setProperty("selectedFile", QUrl::fromLocalFile(QDir(folder).filePath(name)));
    } else {
        dialog.setProperty("currentFolder", QUrl::fromLocalFile(folder));
    }
}

void FileDialogs::rememberOnAccept(QObject& dialog) {
    if (dialog.objectName().isEmpty() ||
        dialog.findChild<FolderMemory*>(QStringLiteral("folderMemory"), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* memory = new FolderMemory(dialog, lastFolders_);
    const QMetaObject& meta = *dialog.metaObject();
    const int accepted = meta.indexOfSignal("accepted()");
    if (accepted >= 0)
        QObject::connect(&dialog, meta.method(accepted), memory,
                         memory->metaObject()->method(memory->metaObject()->indexOfSlot("accepted()")));
}

bool FileDialogs::open(QObject* dialog, const QJSValue& report, const QString& startAt) {
    if (dialog == nullptr)
        return false;
    QQmlEngine* engine = qmlEngine(dialog);
    const QString type = fallbackType(*dialog);
    QString reason;
    if (engine == nullptr || type.isEmpty() || fallbackBuilds(*engine, type, &reason)) {
        if (!type.isEmpty()) {
            startIn(*dialog, startAt);
            rememberOnAccept(*dialog);
        }
        QMetaObject::invokeMethod(dialog, "open");
        paintFallbacks(*dialog);
        mendFallbacks();
        return true;
    }
    std::fprintf(stderr, "ZintraRadio: the %s cannot open (install %s): %s\n", qPrintable(type),
                 fileDialogPackage, qPrintable(reason));
    if (report.isCallable())
        //% "This dialog cannot open: Qt's file dialog needs the package %1."
        report.call({qtText(localizedText(QT_TRID_NOOP("toast.dialogUnavailable"),
                                          {QString::fromLatin1(fileDialogPackage)}))});
    return false;
}

} // namespace ZintraRadio

#include "FileDialogs.moc"
