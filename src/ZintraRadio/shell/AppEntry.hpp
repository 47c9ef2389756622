// The application's start and end: the icon export run, the single instance, the signals that
// quit, the translations, the main window, the scripted hooks, and the shutdown that stops
// playback, finishes recordings and saves before the process ends.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

class QCoreApplication;
class QQuickWindow;

namespace ZintraRadio {

struct EntryOptions {
    // Called once, when the main window has shown its first frame (the start benchmark).
    std::function<void(QQuickWindow&)> firstFrame;
    // How long a later launch waits for the running one before it says so (SingleInstance's
    // holderGuard when unset; a test shortens it).
    std::optional<std::chrono::milliseconds> holderGuard;
};

// Runs the application; returns the process's exit status.
int runApplication(int argc, char** argv, const EntryOptions& options = {});

// Whether a window taken down draws one last frame: the scene graph frees the nodes and textures
// of items that went away only while it draws one. Without a display none can be drawn.
enum class FinalFrame { drawn, none };

// Takes the window's views away and hides it: the views go first, then one last frame (an idle
// window draws none by itself) lets the scene graph free what they held.
void finishScene(QQuickWindow& window, FinalFrame frame = FinalFrame::drawn);

// Quitting from anywhere (the menu, Ctrl+Q, the mini player, a signal) ends the event loop;
// just before it ends, the model stops playback, finishes a recording and saves at once. A display
// that goes away ends the application the same way, without the loop (shell/DisplayLoss).
void connectShutdown(QCoreApplication& application);

// The icon export run: when ZINTRARADIO_EXPORT_APPICON is set (to anything, also empty),
// writes the icon set into that folder and returns true; needs no application object.
bool exportIconsIfAsked();

} // namespace ZintraRadio
