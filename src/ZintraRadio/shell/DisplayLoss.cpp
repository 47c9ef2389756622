#include "shell/DisplayLoss.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

// After Qt's headers: Xlib defines names (None, Bool, Status) that Qt uses.
#include <X11/Xlib.h>

namespace ZintraRadio {

namespace {

// What the one DisplayLoss watches: set before `watching`, read by the message handler on any
// thread once it is.
struct Watch {
    xcb_connection_t* connection = nullptr;
    std::function<void()> end;
    std::atomic<QtMessageHandler> earlier = nullptr;
    std::atomic<bool> ending = false;
    XIOErrorHandler xlibEarlier = nullptr;
} watch;
std::atomic<bool> watching = false;

bool onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Passed on as it came; in the moment before the handler that was in place is known, as Qt's
    // own would print it.
    if (const QtMessageHandler earlier = watch.earlier.load())
        earlier(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    // Qt warns on the main thread that the connection broke and ends the process as soon as the
    // warning is out: the application ends here instead, without coming back.
    if (!watching.load() || !onMainThread() || xcb_connection_has_error(watch.connection) == 0 ||
        watch.ending.exchange(true))
        return;
    watch.end();
    std::fflush(nullptr);
    // Nothing is destroyed on the way out: the views and the event loop's machinery are still
    // up, and destroying them without a display is what crashed.
    ::_exit(DisplayLoss::exitStatus);
}

// Xlib's own handlers call exit(1), and would from whichever thread met the loss. With these, a
// call on a lost display fails and returns; the main thread's loop meets the loss next.
int onXlibConnectionLost(Display*) {
    return 0;
}
void onXlibGivingUp(Display* display, void*) {
    // Xlib locked the display for this thread before it called the handlers, for an exit that
    // no longer comes: other threads would wait on it for ever.
    XUnlockDisplay(display);
}

} // namespace

DisplayLoss::DisplayLoss(std::function<void()> end) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 =
        application != nullptr ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    watch.connection = x11->connection();
    watch.end = std::move(end);
    if (Display* display = x11->display()) {
        watch.xlibEarlier = XSetIOErrorHandler(onXlibConnectionLost);
        XSetIOErrorExitHandler(display, onXlibGivingUp, nullptr);
    }
    watching.store(true);
    watch.earlier.store(qInstallMessageHandler(onMessage));
}

DisplayLoss::~DisplayLoss() {
    if (!watching.exchange(false))
        return;
    qInstallMessageHandler(watch.earlier.load());
    // Xlib's exit handler is reached only through ours.
    if (watch.xlibEarlier != nullptr)
        XSetIOErrorHandler(watch.xlibEarlier);
}

} // namespace ZintraRadio
