// What the mini player shows of the playback: the item, its title and the line under it. It
// reads the models through a deck presenter of its own, so it follows what the deck follows
// and shows an open video as the deck does.
#pragma once

#include "deck/DeckPresenter.hpp"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace ZintraRadio {

class MiniPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* model READ modelObject WRITE setModel NOTIFY modelChanged)
    // The station map of the item shown (an open video, else the current item), or null.
    Q_PROPERTY(QVariant shownItem READ shownItem NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    explicit MiniPresenter(QObject* parent = nullptr);

    QObject* modelObject() const { return reading_.modelObject(); }
    void setModel(QObject* model) { reading_.setModel(model); }

    QVariant shownItem() const { return reading_.shownItem(); }
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }

Q_SIGNALS:
    void modelChanged();
    void changed();

private:
    void refresh();

    DeckPresenter reading_;
    QString title_;
    QString subtitle_;
};

} // namespace ZintraRadio
