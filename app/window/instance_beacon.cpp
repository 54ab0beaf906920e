/*
 * Carries out the hand-over between two starts of the program over a local socket. The later start
 * sends one line from knock() and blocks for the answer; the running instance handles the call in
 * answer() from its event loop, raises its window, replies with one line and hangs up. It
 * therefore answers only while its event loop runs.
 */
#include "app/window/instance_beacon.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>

#include "app/logs/log_files.h"
#include "app/window/instance_lock.h"

namespace nocturna {
namespace {

// Both messages end in a newline because each side waits for a whole line; a socket may deliver
// one in pieces.
const QByteArray request = QByteArrayLiteral("raise\n");
const QByteArray reply = QByteArrayLiteral("raised\n");

}  // namespace

InstanceBeacon::InstanceBeacon(QString name, LogFiles& logs, QObject* parent)
    : QObject(parent), name_(std::move(name)), logs_(logs) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* caller = server_.nextPendingConnection()) {
            connect(caller, &QLocalSocket::readyRead, this, [this, caller] { answer(caller); });
            // Each accepted socket deletes itself once its connection ends, so answer() must not
            // be the one to delete it.
            connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        }
    });
}

QString InstanceBeacon::defaultName() { return InstanceLock::defaultFolder() + QStringLiteral("/nocturna.instance"); }

bool InstanceBeacon::listen() {
    // Only the lock holder gets here, so a socket of that name is a dead
    // instance's leftover.
    QLocalServer::removeServer(name_);
    // Has to come before listen(), since the access rights are applied when the socket is created.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(name_);
}

void InstanceBeacon::setWindow(QWidget* window) { window_ = window; }

void InstanceBeacon::answer(QLocalSocket* caller) {
    // A partial line stays in the buffer, and the next readyRead tries again.
    if (!caller->canReadLine()) {
        return;
    }
    // Any other line gets no reply, only the disconnect, which makes knock() return false.
    if (caller->readLine() == request) {
        if (logs_.hasFolder()) {
            logs_.write(QStringLiteral("Another start of the program handed over to this one; its window is "
                                       "brought forward"),
                        category::configurationInfo);
        }
        bringForward();
        caller->write(reply);
        caller->flush();
    }
    // Bytes still waiting to be written go out before the socket closes.
    caller->disconnectFromServer();
}

void InstanceBeacon::bringForward() {
    // The pointer clears itself when the window is destroyed, and the choice then falls back to an
    // open modal box.
    QWidget* target = window_ ? window_.data() : QApplication::activeModalWidget();
    if (!target) {
        return;
    }
    // Clears only the minimised bit and keeps the other states; show() alone would leave the
    // window minimised.
    target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
    target->show();
    target->raise();
    target->activateWindow();
}

bool InstanceBeacon::knock(const QString& name, std::chrono::milliseconds timeout) {
    // One deadline covers all the steps: if connecting takes 1 s of 3 s, writing and waiting for
    // the reply share the other 2 s.
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return false;
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) {
            return false;
        }
    }
    return socket.readLine() == reply;
}

}  // namespace nocturna
