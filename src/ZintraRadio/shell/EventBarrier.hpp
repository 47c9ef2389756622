// What reached the application before a given moment, handled before what is decided after it.
//
// A quit comes over the session bus (the media controls' Quit, the tray) or through the window
// system (Ctrl+Q, a menu's Quit, the window's close button). Each connection is read by a thread
// of Qt's own, which hands what it read to the main thread, so a pass of the event loop orders
// nothing against them: on a busy machine such a thread may not yet have read what came long
// before. Both connections deliver in order, so a round trip on each does: once its answer has
// come through, everything that arrived before it has been handed on, and is handled first.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>

struct xcb_connection_t;

namespace ZintraRadio {

class EventBarrier : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    using QObject::QObject;
    ~EventBarrier() override;

    // On the main thread: runs `next` there once everything that the session bus and the X
    // connection delivered to this process before the call has been handled. A window system
    // other than X is only given the pass of the loop that follows the events queued now.
    // Nothing runs once this object has gone.
    void afterEarlierEvents(std::function<void()> next);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    void throughBus(std::function<void()> next);
    void throughDisplay(std::function<void()> next);
    // Sets up the marker's window on Qt's X connection; false without one.
    bool openDisplay();

    xcb_connection_t* display_ = nullptr;
    std::uint32_t window_ = 0;     // an input-only window of ours that markers are sent to
    std::uint32_t markerType_ = 0; // the atom that names a marker
    std::uint32_t lastMarker_ = 0;
    std::map<std::uint32_t, std::function<void()>> awaited_; // by marker number
};

} // namespace ZintraRadio
