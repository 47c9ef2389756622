// The end of the application when its display goes away: the X server dies, the session ends.
//
// Qt meets a lost X connection on the main thread, in its loop: it warns that the connection broke
// and calls exit(1) as soon as the warning returns. exit's handlers then destroy what QML still
// uses, and the process died by SIGSEGV with a recording unfinished and the last changes unsaved.
// Xlib, which the OpenGL drawing uses from the render thread, would call exit(1) there too, before
// Qt has seen anything.
//
// While a DisplayLoss lives, Xlib only gives up on a lost display, on any thread; and a message on
// the main thread once Qt's X connection has broken (Qt's warning comes first) runs the
// application's own end there, in place of the loop that cannot go on, and then ends the process
// with Qt's status. Without an X connection (another window system) it does nothing.
#pragma once

#include <functional>

namespace ZintraRadio {

class DisplayLoss {
public:
    // The status the process ends with, as Qt's own end on a lost display gives.
    static constexpr int exitStatus = 1;

    // Watches Qt's X connection from now on. `end` runs once, on the main thread, once the
    // display has gone: it may not come back to the event loop, and the process ends when it
    // returns. One object per process.
    explicit DisplayLoss(std::function<void()> end);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;
};

} // namespace ZintraRadio
