#pragma once

#include "app/logs/log_files.h"

#include <QLocalServer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>

class QLocalSocket;

namespace nocturna {

// Lets a later start of the program reach the running one, so that starting
// it again brings its window forward instead of a second copy. The running
// instance listens on a local socket named per user; a later start connects,
// asks for the window and waits for the answer that it was brought forward.
class InstanceBeacon : public QObject {
    Q_OBJECT

public:
    // A hand-over is logged in `logs`, which outlives it, once they have a folder.
    InstanceBeacon(QString name, LogFiles& logs, QObject* parent = nullptr);

    // Beside the instance lock, in the user's own runtime folder.
    static QString defaultName();

    // Starts listening. A socket left behind by an instance that no longer
    // runs is replaced, so call it only while holding the instance lock.
    bool listen();
    QString errorString() const { return server_.errorString(); }
    // What a call brings forward: the window once it exists; before that, a
    // box the program is showing.
    void setWindow(QWidget* window);

    // From a later start: true when the running instance answered that it
    // brought its window forward within the time allowed.
    static bool knock(const QString& name, std::chrono::milliseconds timeout);

private:
    void answer(QLocalSocket* caller);
    void bringForward();

    QString name_;
    LogFiles& logs_;
    QLocalServer server_;
    QPointer<QWidget> window_;
};

}  // namespace nocturna
