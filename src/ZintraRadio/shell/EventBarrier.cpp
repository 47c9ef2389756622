#include "shell/EventBarrier.hpp"

#include "ZazidEvoz/platform/FaultInjection.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace ZintraRadio {

namespace {

namespace platform = ZazidEvoz::platform;

// Only a bus that hangs takes this long to answer; the answer then orders nothing, and what
// waits for it goes on anyway.
constexpr int busGuardMilliseconds = 120'000;

} // namespace

EventBarrier::~EventBarrier() {
    if (display_ != nullptr) {
        xcb_destroy_window(display_, window_);
        xcb_flush(display_);
    }
}

void EventBarrier::afterEarlierEvents(std::function<void()> next) {
    // The marker is sent once the bus has answered, so it comes behind what either delivered.
    throughBus([this, next = std::move(next)]() mutable { throughDisplay(std::move(next)); });
}

void EventBarrier::throughBus(std::function<void()> next) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        next();
        return;
    }
    // The bus daemon answers behind everything it routed to us before the question. Qt's D-Bus
    // thread reads them in order, posting each call to one of our objects to the main thread
    // before it posts this answer; the main thread takes posted events in the order they came.
    const QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(question, busGuardMilliseconds), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [answer, next = std::move(next)] {
        answer->deleteLater();
        next();
    });
    platform::FaultInjection::pass(platform::TestPoint::BusQuestionSent);
}

void EventBarrier::throughDisplay(std::function<void()> next) {
    if (!openDisplay()) {
        QMetaObject::invokeMethod(this, std::move(next), Qt::QueuedConnection);
        return;
    }
    const std::uint32_t number = ++lastMarker_;
    awaited_.emplace(number, std::move(next));
    // Sent to a window of ours, the marker comes back behind every event the X server sent us
    // before it; Qt's reader thread and then the main thread take them in that order.
    xcb_client_message_event_t marker{};
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = window_;
    marker.type = markerType_;
    marker.data.data32[0] = number;
    xcb_send_event(display_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&marker));
    xcb_flush(display_);
    platform::FaultInjection::pass(platform::TestPoint::DisplayMarkerSent);
}

bool EventBarrier::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* marker = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (marker->window != window_ || marker->type != markerType_)
        return false;
    if (auto found = awaited_.find(marker->data.data32[0]); found != awaited_.end()) {
        // A key or a click read before the marker reaches the windows only once Qt has handled
        // the X events it read, before it sends posted events again: `next` is posted behind it.
        QMetaObject::invokeMethod(this, std::move(found->second), Qt::QueuedConnection);
        awaited_.erase(found);
    }
    return true;
}

bool EventBarrier::openDisplay() {
    if (display_ != nullptr)
        return true;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 =
        application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return false;
    static constexpr char name[] = "_ZINTRARADIO_EARLIER_EVENTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr)
        return false;
    markerType_ = atom->atom;
    std::free(atom);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window_ = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    display_ = connection;
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

} // namespace ZintraRadio
