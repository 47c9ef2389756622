#include "shell/SingleInstance.hpp"

#include "ZazidEvoz/platform/FaultInjection.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <future>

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

// Listens and answers on a thread with an event loop of its own, so that the answer never
// waits for the main thread, which may be loading the window for many seconds.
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
        listened_.set_value(QString());
        exec();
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
        if (socket.readLine() == showRequest()) {
            platform::FaultInjection::pass(platform::TestPoint::LaunchRequest);
            if (owner_.quitting_.load()) {
                // The window is going: the launch waits for the lock and starts itself.
                socket.write(quittingAnswer());
            } else {
                // The window is shown on the main thread once there is one; the request is
                // passed on before the answer, so a launch that has its answer has been heard.
                SingleInstance* owner = &owner_;
                QMetaObject::invokeMethod(
                    owner, [owner] { owner->showRequested(); }, Qt::QueuedConnection);
                socket.write(showAnswer());
            }
            socket.flush();
        }
        socket.disconnectFromServer();
    }

    const QString name_;
    SingleInstance& owner_;
    std::promise<QString> listened_;
};

QString SingleInstance::serverName(const QString& supportFolder) {
    const QString canonical = QFileInfo(supportFolder).absoluteFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("zintraradio-") + QString::fromLatin1(digest.left(24));
}

SingleInstance::SingleInstance(const QString& supportFolder, QObject* parent)
    : QObject(parent), name_(serverName(supportFolder)) {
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
    switch (handOver()) {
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

SingleInstance::~SingleInstance() = default;

void SingleInstance::setShowWindow(std::function<void()> show) {
    showWindow_ = std::move(show);
    if (showWindow_ && std::exchange(showPending_, false))
        showWindow_();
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

SingleInstance::HandOver SingleInstance::handOver() {
    // The holder may still be starting, or be busy: as long as it lives (holds the lock), its
    // answer is worth waiting for. A holder that quits says so, and one that died says nothing:
    // either leaves the lock to us once it is free. Until then each round asks again, since
    // another launch may have taken the lock over in the meantime.
    QElapsedTimer waited;
    waited.start();
    const auto guardLeft = [&waited] { return waited.elapsed() < holderGuard.count(); };
    while (guardLeft()) {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(500)) {
            socket.write(showRequest());
            socket.waitForBytesWritten(1000);
            // One request, answered whenever the holder comes to it.
            while (socket.state() == QLocalSocket::ConnectedState && guardLeft()) {
                if (socket.canReadLine() || socket.waitForReadyRead(250)) {
                    if (!socket.canReadLine())
                        continue;
                    if (socket.readLine() == showAnswer())
                        return HandOver::Answered;
                    break; // quitting, or not an answer of ours
                }
                if (lock_->tryLock(0))
                    return HandOver::TookOver;
            }
        }
        if (lock_->tryLock(0))
            return HandOver::TookOver;
        QThread::msleep(100);
    }
    return HandOver::NoAnswer;
}

} // namespace ZintraRadio
