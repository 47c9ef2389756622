#include "kit/WindowWheelTap.hpp"

#include <QWheelEvent>

namespace ZintraRadio {

WindowWheelTap::WindowWheelTap(QQuickItem* parent) : QQuickItem(parent) {}

WindowWheelTap::~WindowWheelTap() {
    if (watched_)
        watched_->removeEventFilter(this);
}

void WindowWheelTap::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged || change == ItemEnabledHasChanged)
        follow();
}

void WindowWheelTap::follow() {
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = isEnabled() && isVisible() ? window() : nullptr;
    // Installed again each time the tap shows: the filter installed last sees an event first,
    // and the overlay's filter is there since the first pop-up opened.
    if (watched_)
        watched_->installEventFilter(this);
}

bool WindowWheelTap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || watched != watched_ || !isEnabled() || !isVisible())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!contains(mapFromScene(wheel->position())))
        return false;
    Q_EMIT turned(QPointF(wheel->angleDelta()), QPointF(wheel->pixelDelta()));
    wheel->accept();
    return true;
}

} // namespace ZintraRadio
