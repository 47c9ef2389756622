#include "kit/FileChooser.hpp"

#include "ZazidEvoz/core/MediaFolders.hpp"
#include "state/QtValues.hpp"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>
#include <map>
#include <pwd.h>
#include <vector>

namespace ZintraRadio {

namespace {

// Where each named dialog was last accepted in this run; panels and sheets are made anew, the
// folder stays.
std::map<QString, QString>& lastFolders() {
    static std::map<QString, QString> folders;
    return folders;
}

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
            return QDir::cleanPath(info.absoluteFilePath());
        if (info.absoluteDir().exists())
            return QDir::cleanPath(info.absolutePath());
    }
    return QDir::homePath();
}

// The window that shows `object`, a view's item or something declared in one.
QWindow* windowOf(const QObject* object) {
    for (; object != nullptr; object = object->parent()) {
        if (const auto* item = qobject_cast<const QQuickItem*>(object); item != nullptr && item->window())
            return item->window();
        if (auto* window = qobject_cast<const QWindow*>(object))
            return const_cast<QWindow*>(window);
    }
    return QGuiApplication::focusWindow();
}

// A desktop's dialog runs in place of Qt's widgets, which then never show.
bool desktopDialogInUse(const QFileDialog& dialog) {
    return dialog.testAttribute(Qt::WA_DontShowOnScreen);
}

// The question before a file is replaced, over `parent`.
QMessageBox* replaceQuestion(const QString& title, const QString& file, QWidget* parent) {
    //% "“%1” already exists. Do you want to replace it?"
    const QString text =
        qtText(localizedText(QT_TRID_NOOP("question.replaceFile"), {QFileInfo(file).fileName()}));
    auto* question =
        new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    question->setObjectName(QStringLiteral("chooserReplace"));
    question->setDefaultButton(QMessageBox::No);
    question->setAttribute(Qt::WA_DeleteOnClose);
    return question;
}

// "~" and "~name" at the start of a typed path, as a shell reads them; else the path as typed.
QString withHomeExpanded(const QString& typed) {
    if (!typed.startsWith(QLatin1Char('~')))
        return typed;
    const qsizetype slash = typed.indexOf(QLatin1Char('/'));
    const QString user = typed.mid(1, slash < 0 ? -1 : slash - 1);
    QString home = QDir::homePath();
    if (!user.isEmpty()) {
        const QByteArray name = user.toLocal8Bit();
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
            found == nullptr)
            return typed;
        home = QString::fromLocal8Bit(found->pw_dir);
    }
    return slash < 0 ? home : home + typed.mid(slash);
}

// While a path is typed into its name field, Qt's dialog selects in its list the row each partial
// path names, "." and ".." among them, and the folder above may stay selected: selected rows come
// before the text, so "../Albums" chose the folder above as well as Albums (a folder dialog) or
// entered the folder above (an open dialog). A path typed is taken as typed.
//
// A save dialog decides here which file is written, and asks about that file: Qt's own adds the
// default suffix only to a name without a dot and asks about the name it chose ("list." asked
// about nothing, and "list.m3u" was written), reads double quotes as a list of names
// ('my "best" list' chose "best"), takes a name in a folder that is not there (which then cannot
// be written) and a folder typed with a slash ("new/" became "new/.m3u") as files to write, and
// adds the suffix before it looks for a folder ("Music" became "Music.m3u" beside the folder).
// Here a folder typed is entered, and a file in a folder that is not there is refused with a
// word, the dialog staying. Qt's folder dialog, given a file's path, does nothing at all: it says
// so here.
class ChooserDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // What a save dialog chose: the file to write, the one asked about.
    QString fileToWrite;
    // Set as a desktop's save dialog is accepted: it asked about the name as typed, and the file
    // to write is another one, which is there.
    bool replacesUnasked = false;

    void accept() override {
        if (desktopDialogInUse(*this))
            return acceptDesktopChoice();
        dropRowsSelectedWhileTyping();
        if (acceptMode() == AcceptSave)
            return acceptFileToSave();
        const QStringList files = selectedFiles();
        if (fileMode() == Directory && !files.isEmpty()) {
            const QFileInfo info(files.front());
            if (info.exists() && !info.isDir())
                return sayNotAFolder(info.absoluteFilePath());
        }
        QFileDialog::accept();
    }

private:
    void acceptDesktopChoice() {
        if (acceptMode() == AcceptSave) {
            const QString typed = fileAsTyped();
            if (!typed.isEmpty()) {
                const QFileInfo info(typed);
                fileToWrite =
                    QDir(info.absolutePath()).filePath(nameToSaveUnder(info.fileName(), defaultSuffix()));
                replacesUnasked =
                    fileToWrite != QDir::cleanPath(info.absoluteFilePath()) && QFileInfo::exists(fileToWrite);
            }
        }
        QFileDialog::accept();
    }

    void acceptFileToSave() {
        const QString typed = typedPath();
        if (typed.isEmpty())
            return;
        const QFileInfo info(typed);
        if (info.isDir())
            return enter(QDir::cleanPath(info.absoluteFilePath()));
        const QString folder =
            QDir::cleanPath(typed.endsWith(QLatin1Char('/')) ? typed : info.absolutePath());
        const QFileInfo folderInfo(folder);
        if (!folderInfo.exists())
            //% "“%1” does not exist."
            return say(qtText(localizedText(QT_TRID_NOOP("error.pathMissing"), {folder})));
        if (!folderInfo.isDir())
            return sayNotAFolder(folder);
        const QString file = QDir(folder).filePath(nameToSaveUnder(info.fileName(), defaultSuffix()));
        if (QFileInfo(file).isDir())
            return enter(file);
        if (!QFileInfo::exists(file))
            return choose(file);
        QMessageBox* question = replaceQuestion(windowTitle(), file, this);
        QObject::connect(question, &QMessageBox::finished, this, [this, question, file] {
            if (question->clickedButton() == question->button(QMessageBox::Yes))
                choose(file);
        });
        question->open();
    }

    // The name field's text as a path: "~" expanded, else relative to the folder shown. Double
    // quotes are part of the name.
    QString typedPath() const {
        const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString text = name != nullptr ? name->text() : QString();
        if (text.isEmpty())
            return text;
        const QDir shown = directory();
        // A file of the folder shown may begin with "~" itself.
        const QString path = shown.exists(text) ? text : withHomeExpanded(text);
        return QDir::isAbsolutePath(path) ? path : shown.absoluteFilePath(path);
    }

    void choose(const QString& file) {
        fileToWrite = file;
        // What Qt's dialog tells as it chooses.
        Q_EMIT urlsSelected({QUrl::fromLocalFile(file)});
        Q_EMIT urlSelected(QUrl::fromLocalFile(file));
        Q_EMIT filesSelected({file});
        Q_EMIT fileSelected(file);
        QDialog::accept();
    }

    void dropRowsSelectedWhileTyping() {
        const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (name == nullptr || list == nullptr || list->selectionModel() == nullptr)
            return;
        const QString typed = name->text();
        if (typed.contains(QLatin1Char('/')) || typed.startsWith(QLatin1Char('~')))
            list->selectionModel()->clearSelection();
    }

    // The file chosen without the default suffix.
    QString fileAsTyped() {
        const QString suffix = defaultSuffix();
        setDefaultSuffix(QString());
        const QStringList files = selectedFiles();
        setDefaultSuffix(suffix);
        return files.isEmpty() ? QString() : files.front();
    }

    void enter(const QString& folder) {
        setDirectory(folder);
        // The name field still holds the folder's name, which is no name to save under.
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->clear();
    }

    void sayNotAFolder(const QString& path) {
        //% "“%1” is not a folder."
        say(qtText(localizedText(QT_TRID_NOOP("error.notAFolder"), {path})));
    }

    // Over the dialog, which stays with what was typed.
    void say(const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("chooserRefusal"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
};

} // namespace

QString nameToSaveUnder(const QString& typed, const QString& suffix) {
    QString name = typed.trimmed();
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    if (name.isEmpty())
        name = typed;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    if (suffix.isEmpty() || hasExtension)
        return name;
    return name + QLatin1Char('.') + suffix;
}

FileChooser::FileChooser(QObject* parent) : QObject(parent) {}

FileChooser::~FileChooser() {
    delete dialog_.data();
}

QString FileChooser::musicFolder() const {
    return QString::fromStdString(ZazidEvoz::MediaFolders::root().string());
}

void FileChooser::open(const QString& startAt) {
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    QFileDialog* dialog = makeDialog(startAt);
    dialog_ = dialog;
    QObject::connect(dialog, &QDialog::finished, this,
                     [this, dialog](int result) { finish(*dialog, result == QDialog::Accepted); });
    dialog->open();
    Q_EMIT shownChanged();
}

void FileChooser::close() {
    if (dialog_)
        dialog_->reject();
}

QFileDialog* FileChooser::makeDialog(const QString& startAt) {
    auto* dialog = new ChooserDialog(nullptr, title_);
    dialog->setObjectName(objectName());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    switch (fileMode_) {
    case FileMode::OpenFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileMode::OpenFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileMode::OpenFolder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    case FileMode::SaveFile:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(defaultSuffix_);
        break;
    }
    if (!nameFilters_.isEmpty())
        dialog->setNameFilters(nameFilters_);

    QString folder = folderMeant(startAt);
    if (const auto last = lastFolders().find(objectName());
        !objectName().isEmpty() && last != lastFolders().end() && QFileInfo(last->second).isDir())
        folder = last->second;
    dialog->setDirectory(folder);
    if (fileMode_ == FileMode::SaveFile && !startAt.isEmpty() && !QFileInfo(localPath(startAt)).isDir())
        dialog->selectFile(QFileInfo(localPath(startAt)).fileName());

    // Window-modal over the window that asked: the dialog's own window gets it as its parent.
    QWindow* over = windowOf(this);
    if (over != nullptr) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(over);
    }
    return dialog;
}

void FileChooser::finish(QFileDialog& dialog, bool wasAccepted) {
    const auto& chooser = static_cast<const ChooserDialog&>(dialog);
    QList<QUrl> chosen;
    if (wasAccepted && !chooser.fileToWrite.isEmpty())
        chosen.append(QUrl::fromLocalFile(QDir::cleanPath(chooser.fileToWrite)));
    else if (wasAccepted)
        // A path typed relative to the folder shown comes back as such ("/a/b/../c").
        for (const QUrl& url : dialog.selectedUrls())
            chosen.append(url.isLocalFile() ? QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile())) : url);
    const bool replacesUnasked = chooser.replacesUnasked;
    dialog_.clear();
    Q_EMIT shownChanged();
    if (!wasAccepted || chosen.isEmpty()) {
        Q_EMIT rejected();
        return;
    }
    // A chosen file's folder; for a chosen folder the one that holds it, to choose its siblings.
    if (chosen.front().isLocalFile() && !objectName().isEmpty())
        lastFolders()[objectName()] = QFileInfo(chosen.front().toLocalFile()).absolutePath();
    if (!replacesUnasked) {
        selected_ = chosen;
        Q_EMIT accepted();
        return;
    }
    // The desktop's dialog asked about the name as typed; this file is the one written.
    QMessageBox* question = replaceQuestion(title_, chosen.front().toLocalFile(), nullptr);
    if (QWindow* over = windowOf(this)) {
        question->winId();
        question->windowHandle()->setTransientParent(over);
    }
    QObject::connect(question, &QMessageBox::finished, this, [this, question, chosen] {
        if (question->clickedButton() != question->button(QMessageBox::Yes)) {
            Q_EMIT rejected();
            return;
        }
        selected_ = chosen;
        Q_EMIT accepted();
    });
    question->open();
}

} // namespace ZintraRadio
