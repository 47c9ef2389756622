// Driving the Qt event loop from tests.
#pragma once

#include "support/HangGuard.hpp"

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

// Processes events for `duration`: only a window in which something must not happen. What is
// to happen is waited for with pumpUntil.
inline void pumpFor(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace ZintraRadio::testkit
