#include "shell/SingleInstance.hpp"

#include "ZazidEvoz/platform/FaultInjection.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <cstdio>
#include <future>
#include <map>

namespace ZintraRadio {

namespace {

namespace platform = ZazidEvoz::platform;

QByteArray showRequest() {
    return QByteArrayLiteral("show\n");
}
QByteArray showAnswer() {
    return QByteArrayLiteral("ok\n");
}
QByteArray quittingAnswer() {
    return QByteArrayLiteral("quitting\n");
}

} // namespace

// Listens and answers on a thread with an event loop of its own, so that a later launch is
// heard while the main thread is busy, loading the window for many seconds. A request waits
// here, its connection open, until the main thread has decided its answer.
class SingleInstance::Answerer : public QThread {
public:
    Answerer(QString name, SingleInstance& owner) : name_(std::move(name)), owner_(owner) {
        setObjectName(QStringLiteral("ZR instance"));
    }
    ~Answerer() override {
        quit();
        wait();
    }

    // Starts the thread; returns why it cannot listen, or nothing once it does.
    QString startListening() {
        std::future<QString> listening = listened_.get_future();
        // An injected failure leaves the thread unstarted, as QThread::start does when the
        // system gives it no thread.
        if (!platform::FaultInjection::shouldFail(platform::Seam::ThreadStart))
            start();
        // A thread that never ran would never say whether it listens.
        if (!isRunning() && !isFinished())
            return QStringLiteral("cannot start the thread that answers later launches");
        return listening.get();
    }

    // From any thread: sends `answer` to request `id`, or to every waiting one when `id` is 0.
    void reply(quint64 id, QByteArray answer) {
        std::lock_guard lock(inboxMutex_);
        if (inbox_ != nullptr)
            QMetaObject::invokeMethod(
                inbox_, [this, id, answer] { send(id, answer); }, Qt::QueuedConnection);
    }

protected:
    void run() override {
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        // We hold the lock, so a socket of that name is left from a process that died.
        QLocalServer::removeServer(name_);
        if (!server.listen(name_)) {
            listened_.set_value(QStringLiteral("cannot listen on ") + name_ + QStringLiteral(": ") +
                                server.errorString());
            return;
        }
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this, &server] {
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, socket,
                                 [this, socket] { answer(*socket); });
            }
        });
        QObject inbox;
        {
            std::lock_guard lock(inboxMutex_);
            inbox_ = &inbox;
        }
        listened_.set_value(QString());
        exec();
        {
            std::lock_guard lock(inboxMutex_);
            inbox_ = nullptr;
        }
        // The instance goes: what the main thread never came to is told so.
        send(0, quittingAnswer());
    }

private:
    void answer(QLocalSocket& socket) {
        // Requests are one short line; anything longer is not ours.
        if (socket.bytesAvailable() > 64) {
            socket.abort();
            return;
        }
        if (!socket.canReadLine())
            return;
        if (socket.readLine() != showRequest()) {
            socket.disconnectFromServer();
            return;
        }
        platform::FaultInjection::pass(platform::TestPoint::LaunchRequest);
        const quint64 id = ++lastRequest_;
        if (!owner_.pass(id)) {
            // The window is going: the launch waits for the lock and starts itself.
            answerWith(socket, quittingAnswer());
            return;
        }
        // The main thread's answer comes through the inbox, after this returns.
        waiting_.emplace(id, &socket);
    }

    void send(quint64 id, const QByteArray& answer) {
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (id != 0 && it->first != id) {
                ++it;
                continue;
            }
            // A launch that gave up has closed its end: its socket is gone or going.
            if (QLocalSocket* socket = it->second;
                socket != nullptr && socket->state() == QLocalSocket::ConnectedState)
                answerWith(*socket, answer);
            it = waiting_.erase(it);
        }
    }

    static void answerWith(QLocalSocket& socket, const QByteArray& answer) {
        socket.write(answer);
        socket.flush();
        socket.disconnectFromServer();
    }

    const QString name_;
    SingleInstance& owner_;
    std::promise<QString> listened_;
    quint64 lastRequest_ = 0;
    std::map<quint64, QPointer<QLocalSocket>> waiting_; // this thread's only
    std::mutex inboxMutex_;
    QObject* inbox_ = nullptr; // guarded by inboxMutex_; lives in this thread while it runs
};

QString SingleInstance::serverName(const QString& supportFolder) {
    const QString canonical = QFileInfo(supportFolder).absoluteFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("zintraradio-") + QString::fromLatin1(digest.left(24));
}

SingleInstance::SingleInstance(const QString& supportFolder, std::chrono::milliseconds guard, QObject* parent)
    : QObject(parent), guard_(guard), name_(serverName(supportFolder)) {
    if (!QDir().mkpath(supportFolder)) {
        problem_ = QStringLiteral("cannot create ") + supportFolder;
        return;
    }
    lock_ = std::make_unique<QLockFile>(QDir(supportFolder).filePath(QStringLiteral(".instance.lock")));
    // A lock stays ours for as long as we live; only a dead holder's lock is stale.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(100)) {
        listen();
        return;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
        problem_ = QStringLiteral("cannot lock ") + lock_->fileName();
        return;
    }
    switch (handOver(supportFolder)) {
    case HandOver::Answered:
        role_ = Role::HandedOver;
        return;
    case HandOver::TookOver:
        listen();
        return;
    case HandOver::NoAnswer:
        break;
    }
    problem_ =
        QStringLiteral("another ZintraRadio holds ") + supportFolder + QStringLiteral(" but does not answer");
    role_ = Role::HandedOver;
}

SingleInstance::~SingleInstance() {
    end();
}

void SingleInstance::end() {
    // The answerer tells every request still waiting, and any later one, that the window is going.
    stopTaking();
    answerer_.reset();
    lock_.reset();
}

void SingleInstance::setShowWindow(std::function<void()> show) {
    showWindow_ = std::move(show);
    if (showWindow_ && std::exchange(showPending_, false))
        showWindow_();
}

bool SingleInstance::pass(quint64 id) {
    std::lock_guard lock(mutex_);
    if (quitting_.load() || !taking_)
        return false;
    QMetaObject::invokeMethod(
        this, [this, id] { take(id); }, Qt::QueuedConnection);
    return true;
}

void SingleInstance::take(quint64 id) {
    platform::FaultInjection::pass(platform::TestPoint::LaunchTaken);
    // A quit asked before the request may not have reached the main thread yet: the media
    // controls' Quit comes over the bus, keys and clicks (Ctrl+Q, a menu's Quit, the window's
    // close button) through the window system, each read by a thread that a busy machine may
    // leave behind. The answer is decided once what came before the request has been handled.
    earlier_.afterEarlierEvents([this, id] { decide(id); });
}

void SingleInstance::decide(quint64 id) {
    if (quitting_.load()) {
        // A signal has asked to quit, and the loop has not come to it yet.
        answerer_->reply(id, quittingAnswer());
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!taking_)
            return; // answered as the quit began
    }
    // The window is shown first, so a launch that has its answer has been heard.
    showRequested();
    answerer_->reply(id, showAnswer());
}

void SingleInstance::quitBegins() {
    quitting_ = true;
    if (stopTaking() && answerer_ != nullptr)
        answerer_->reply(0, quittingAnswer());
}

bool SingleInstance::stopTaking() {
    std::lock_guard lock(mutex_);
    return std::exchange(taking_, false);
}

void SingleInstance::showRequested() {
    if (showWindow_)
        showWindow_();
    else
        showPending_ = true;
}

void SingleInstance::listen() {
    answerer_ = std::make_unique<Answerer>(name_, *this);
    problem_ = answerer_->startListening();
}

SingleInstance::HandOver SingleInstance::handOver(const QString& supportFolder) {
    // The holder may still be starting, or be busy: as long as it lives (holds the lock) and its
    // answer thread holds our request, the answer is worth waiting for, however long it takes,
    // and its window comes forward with it; past the guard the launch says once that it waits. A
    // holder that quits says so, and one that died says nothing: either leaves the lock to us
    // once it is free. Until then each round asks again, since another launch may have taken the
    // lock over in the meantime. Only a holder that takes no request for the whole guard (it has
    // nobody answering) is given up on: nothing of this launch is left with it.
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer unheard; // since a request of ours last waited with the holder
    unheard.start();
    bool saidBusy = false;
    while (unheard.elapsed() < guard_.count()) {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(500)) {
            socket.write(showRequest());
            socket.waitForBytesWritten(1000);
            // One request, answered whenever the holder comes to it.
            while (socket.state() == QLocalSocket::ConnectedState) {
                unheard.restart();
                if (socket.canReadLine() || socket.waitForReadyRead(250)) {
                    if (!socket.canReadLine())
                        continue;
                    if (socket.readLine() == showAnswer())
                        return HandOver::Answered;
                    break; // quitting, or not an answer of ours
                }
                if (lock_->tryLock(0))
                    return HandOver::TookOver;
                if (!saidBusy && waited.elapsed() >= guard_.count()) {
                    saidBusy = true;
                    std::fprintf(
                        stderr,
                        "ZintraRadio: another ZintraRadio holds %s and is busy: waiting for it to answer\n",
                        qPrintable(supportFolder));
                }
            }
        }
        if (lock_->tryLock(0))
            return HandOver::TookOver;
        QThread::msleep(100);
    }
    return HandOver::NoAnswer;
}

} // namespace ZintraRadio
