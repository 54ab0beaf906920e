#pragma once

#include <QObject>

namespace nocturna {

// How the end of the run reaches the client's requests: once stopped, no
// try begins, a wait between tries ends at waitsCancelled, and a try still
// in flight is aborted at triesAborted. Lives on the event-loop thread.
class RequestsStop : public QObject {
    Q_OBJECT

public:
    bool stopped() const { return stopped_; }
    // Ends the waits between tries now; later calls do nothing.
    void stop();
    void abortTries();

Q_SIGNALS:
    void waitsCancelled();
    void triesAborted();

private:
    bool stopped_ = false;
};

}  // namespace nocturna
