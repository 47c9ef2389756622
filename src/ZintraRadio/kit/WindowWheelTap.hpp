// The wheel over an item, taken from its window before Qt Quick delivers it. Qt 6.4's overlay
// eats every wheel event aimed at a pop-up stacked over a modal one (a drop-down opened from a
// sheet), so no handler inside that pop-up ever sees one; hover and clicks still get through.
// While the tap is enabled, visible and in a window, a turn over it is announced and goes no
// further.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace ZintraRadio {

class WindowWheelTap : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WindowWheelTap(QQuickItem* parent = nullptr);
    ~WindowWheelTap() override;

Q_SIGNALS:
    // As QWheelEvent gives them: eighths of a degree, and a touchpad's pixels (or none).
    void turned(QPointF angleDelta, QPointF pixelDelta);

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches the window while the tap takes the wheel, as the window's first filter.
    void follow();

    QPointer<QQuickWindow> watched_;
};

} // namespace ZintraRadio
