#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace nocturna {

// A request from the system to end the process (SIGTERM, SIGINT), turned
// into a Qt signal on the event-loop thread, so that the run ends its work
// before the process ends. On Windows it never fires: the end of a session
// reaches the program through Qt. At most one exists at a time: a signal
// handler can reach only a pipe fixed for the process, which it holds.
class TerminationRequests : public QObject {
    Q_OBJECT

public:
    // Catches the signals from now on.
    TerminationRequests();
    // Gives them back to their default handling.
    ~TerminationRequests() override;
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

Q_SIGNALS:
    // `signalName`: "SIGTERM" or "SIGINT".
    void requested(QString signalName);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace nocturna
