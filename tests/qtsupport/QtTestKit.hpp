// Driving the Qt event loop from tests.
#pragma once

#include "support/HangGuard.hpp"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>
#include <functional>

namespace ZintraRadio::testkit {

using ZazidEvoz::testkit::hangGuard;
// The same for Qt's waits that take milliseconds as an int (QTest's for a window, QProcess's).
inline constexpr int hangGuardMilliseconds = static_cast<int>(hangGuard.count());

// Processes events until `done` holds or `timeout` passes; true when `done` held. Waits for
// what is to happen keep the default: a bound of their own is for a window in which something
// must not happen.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = hangGuard) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Processes the events and zero-time timers that are ready now, and those they bring in turn,
// until none is left: what a change sets off for the next turns of the event loop has then run.
// It waits for nothing that is yet to come (a thread's answer, a timer with an interval, a
// frame). False when the loop still had work at the hang guard.
inline bool pumpPending() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer timer;
    timer.start();
    while (dispatcher->processEvents(QEventLoop::AllEvents)) {
        if (timer.elapsed() > hangGuard.count())
            return false;
    }
    return true;
}

// Processes events for `duration`: only a window in which something must not happen. What is
// to happen is waited for with pumpUntil.
inline void pumpFor(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace ZintraRadio::testkit
