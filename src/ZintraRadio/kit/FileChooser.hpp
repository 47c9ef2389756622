// The window's file and folder dialogs, declared in QML and shown by Qt's QFileDialog: the
// desktop's own dialog where the desktop offers one (a platform theme or the dialog portal),
// else Qt's widget dialog, which handles typed paths, "~", "..", and a missing file or folder to
// open. A save dialog decides here which file is written (nameToSaveUnder) and asks about that
// file before it replaces it. It opens window-modal over the window of the view that declares it.
#pragma once

#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace ZintraRadio {

// The name a save dialog writes for the file name `typed`: blanks at either end and dots at the
// end are slips and go (unless nothing would be left), and `suffix` is added to a name without an
// extension, a name that begins with its only dot (".hidden") among them. Double quotes and any
// other character stay as typed.
QString nameToSaveUnder(const QString& typed, const QString& suffix);

class FileChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title MEMBER title_ NOTIFY titleChanged)
    Q_PROPERTY(FileMode fileMode MEMBER fileMode_ NOTIFY fileModeChanged)
    // Qt's filter texts, "Playlists (*.m3u *.pls)".
    Q_PROPERTY(QStringList nameFilters MEMBER nameFilters_ NOTIFY nameFiltersChanged)
    // Added to a name saved without an extension (nameToSaveUnder).
    Q_PROPERTY(QString defaultSuffix MEMBER defaultSuffix_ NOTIFY defaultSuffixChanged)
    // What the last accepted opening chose.
    Q_PROPERTY(QList<QUrl> selectedFiles READ selectedFiles NOTIFY accepted)
    Q_PROPERTY(QUrl selectedFile READ selectedFile NOTIFY accepted)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    enum class FileMode { OpenFile, OpenFiles, OpenFolder, SaveFile };
    Q_ENUM(FileMode)

    explicit FileChooser(QObject* parent = nullptr);
    ~FileChooser() override;
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Shows the dialog (or raises the one on show). It opens in the folder where a dialog of
    // the same object name was last accepted in this run, else at `startAt`: a folder, or a file
    // (a path or a file URL) whose folder is meant; else in the home folder. A save dialog
    // proposes the file name of `startAt`.
    Q_INVOKABLE void open(const QString& startAt = QString());
    // Closes the dialog on show as Cancel does.
    Q_INVOKABLE void close();

    // The user's music folder, a start for choosing folders of music.
    Q_INVOKABLE QString musicFolder() const;

    QList<QUrl> selectedFiles() const { return selected_; }
    QUrl selectedFile() const { return selected_.isEmpty() ? QUrl() : selected_.front(); }
    bool isShown() const { return !dialog_.isNull(); }
    // The dialog on show, or null.
    QFileDialog* dialog() const { return dialog_; }

Q_SIGNALS:
    void titleChanged();
    void fileModeChanged();
    void nameFiltersChanged();
    void defaultSuffixChanged();
    void accepted();
    void rejected();
    void shownChanged();

private:
    QFileDialog* makeDialog(const QString& startAt);
    void finish(QFileDialog& dialog, bool wasAccepted);

    QString title_;
    FileMode fileMode_ = FileMode::OpenFile;
    QStringList nameFilters_;
    QString defaultSuffix_;
    QList<QUrl> selected_;
    QPointer<QFileDialog> dialog_;
};

} // namespace ZintraRadio
