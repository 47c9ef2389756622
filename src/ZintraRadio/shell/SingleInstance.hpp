// One running application per support folder. The first launch holds a lock file in the
// folder and answers on a local socket named after it; a later launch with the same folder
// finds the lock taken, asks the first one to show its window and ends. A lock left by a
// process that died is taken over.
//
// The first one listens from a thread of its own, from the moment it holds the lock, so a later
// launch is heard while the first one still loads its window or is busy. It answers "ok" only
// once its main thread has taken the request: a launch that ends on "ok" leaves a window that
// comes forward. A later launch waits for the answer for as long as the holder lives, and says
// once that it waits when that takes minutes; only a holder that takes no request for minutes
// (nothing answers for it) is given up on, and then nothing of the launch is left with it.
//
// A quit may begin on any thread and by any way (a signal, Ctrl+Q, a menu's Quit, the media
// controls, the closed window), and one that waits in the event loop is seen only by the main
// thread, or is still unread by the thread that reads its connection (the bus, the display). So
// the main thread decides a request only once what reached the application before it has been
// handled (shell/EventBarrier), and once a quit has begun it answers "quitting": the window is
// going, and the launch takes the lock over once it is free and starts. A request still waiting
// when the main thread takes no more (a quit has begun, the instance goes) is answered
// "quitting" too.
#pragma once

#include "shell/EventBarrier.hpp"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace ZintraRadio {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        First,     // this process runs the application
        HandedOver // another one runs it and was asked to show its window
    };

    // How long a later launch waits for a holder that lives before it says that the holder is
    // busy (and waits on), or gives up on one that takes no request: far beyond how long a busy
    // machine takes to start one.
    static constexpr std::chrono::milliseconds holderGuard = std::chrono::minutes(2);

    // Takes the lock of `supportFolder` (created when missing) or hands over to its holder,
    // which it waits for as `guard` says (holderGuard unless a test shortens it).
    explicit SingleInstance(const QString& supportFolder, std::chrono::milliseconds guard = holderGuard,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return role_; }
    // Why neither worked (the folder cannot be made, nothing answers for the holder); empty
    // otherwise. The launch then goes on without the guard.
    const QString& problem() const { return problem_; }

    // What shows the window when a later launch asks for it: run for every request from now
    // on, and at once for one that came before there was a window to show. An empty one
    // keeps later requests until the next is set.
    void setShowWindow(std::function<void()> show);

    // Set once the application has begun to quit, from any thread or a signal handler: from
    // then on a later launch is told to wait for the lock instead of being handed the window.
    std::atomic<bool>& quitting() { return quitting_; }
    // On the main thread, as a quit begins by any way: sets quitting(), and every request not
    // yet answered is answered "quitting".
    void quitBegins();

    // Ends at once what the instance holds, as its destruction does: every request still waiting
    // is answered "quitting", nothing answers later ones, and the lock is free. For an end that
    // destroys nothing (the display gone). Idempotent.
    void end();

    // The socket name for a folder: short enough for any socket path, the same for the same
    // folder, different for different ones.
    static QString serverName(const QString& supportFolder);

private:
    class Answerer;
    enum class HandOver { Answered, TookOver, NoAnswer };

    HandOver handOver(const QString& supportFolder);
    void listen();
    // From the answer thread: passes request `id` on to the main thread; false when the main
    // thread takes no more requests, and the request is to be answered "quitting".
    bool pass(quint64 id);
    // On the main thread: the request's answer, once what came before it has been handled.
    void take(quint64 id);
    void decide(quint64 id);
    // No request is taken from now on; true for the call that stopped it.
    bool stopTaking();
    void showRequested();

    const std::chrono::milliseconds guard_;
    Role role_ = Role::First;
    QString problem_;
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<Answerer> answerer_;
    EventBarrier earlier_; // orders a request behind what reached the application before it
    std::function<void()> showWindow_;
    bool showPending_ = false; // a request came while there was no window to show
    std::atomic<bool> quitting_{false};
    std::mutex mutex_;
    bool taking_ = true; // guarded by mutex_
};

} // namespace ZintraRadio
