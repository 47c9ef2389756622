// One running application per support folder. The first launch holds a lock file in the
// folder and answers on a local socket named after it; a later launch with the same folder
// finds the lock taken, asks the first one to show its window and ends. A lock left by a
// process that died is taken over.
//
// The first one answers from a thread of its own, from the moment it holds the lock: a later
// launch has its answer while the first one still loads its window or is busy, and the window
// comes forward once it exists. A later launch waits for the answer for as long as the holder
// lives; only a holder that hangs for minutes is given up on.
//
// Once the first one has begun to quit, its window is going: it no longer hands a later launch
// the window but tells it so, and the launch takes the lock over once it is free and starts.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace ZintraRadio {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        First,     // this process runs the application
        HandedOver // another one runs it and was asked to show its window
    };

    // How long a later launch waits for a holder that lives but does not answer: a guard
    // against one that hangs, far beyond how long a busy machine takes to start one.
    static constexpr std::chrono::milliseconds holderGuard = std::chrono::minutes(2);

    // Takes the lock of `supportFolder` (created when missing) or hands over to its holder.
    explicit SingleInstance(const QString& supportFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return role_; }
    // Why neither worked (the folder cannot be made, the holder does not answer); empty
    // otherwise. The launch then goes on without the guard.
    const QString& problem() const { return problem_; }

    // What shows the window when a later launch asks for it: run for every request from now
    // on, and at once for one that came before there was a window to show. An empty one
    // keeps later requests until the next is set.
    void setShowWindow(std::function<void()> show);

    // Set once the application has begun to quit, from any thread or a signal handler: from
    // then on a later launch is told to wait for the lock instead of being handed the window.
    std::atomic<bool>& quitting() { return quitting_; }

    // The socket name for a folder: short enough for any socket path, the same for the same
    // folder, different for different ones.
    static QString serverName(const QString& supportFolder);

private:
    class Answerer;
    enum class HandOver { Answered, TookOver, NoAnswer };

    HandOver handOver();
    void listen();
    // On the main thread, for each request the answerer has answered.
    void showRequested();

    Role role_ = Role::First;
    QString problem_;
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<Answerer> answerer_;
    std::function<void()> showWindow_;
    bool showPending_ = false; // a request came while there was no window to show
    std::atomic<bool> quitting_{false};
};

} // namespace ZintraRadio
