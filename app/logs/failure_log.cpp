/*
 * Routes Qt's log messages: the program's own go to standard error, the rest to the handler that
 * was there before. A failure on the event-loop thread is also appended to the linked log files.
 * installFailureLog sets up the route, and FailureLogLink decides which log files it feeds.
 */
#include "app/logs/failure_log.h"

#include "app/logs/log_files.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace nocturna {

namespace {

QtMessageHandler previousHandler = nullptr;
// Read and changed on the event-loop thread only.
LogFiles* linkedLogs = nullptr;

// 9 is the length of "nocturna.", so only the prefix is compared.
bool isOurs(const char* category) { return category && std::strncmp(category, "nocturna.", 9) == 0; }

bool isFailure(QtMsgType type) { return type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg; }

// The log writer keeps its state on the event-loop thread; a message from a
// worker stays on the console.
bool onLoopThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

bool belongsInErrorLog(QtMsgType type, const char* category) {
    // The thread is checked before linkedLogs is touched, as a worker must not read it.
    return isFailure(type) && std::strcmp(category, lcLostEntry().categoryName()) != 0 && onLoopThread() &&
           linkedLogs && linkedLogs->hasFolder();
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!isOurs(context.category)) {
        previousHandler(type, context, message);
        return;
    }
    const QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    if (belongsInErrorLog(type, context.category)) {
        linkedLogs->write(message, category::applicationError);
    }
}

}  // namespace

void installFailureLog() {
    const QtMessageHandler replaced = qInstallMessageHandler(&handleMessage);
    // On a second call Qt hands back handleMessage itself; storing that would make it call itself
    // without end.
    if (replaced != &handleMessage) {
        previousHandler = replaced;
    }
}

// Links nest, so they must end in the reverse order of their making.
FailureLogLink::FailureLogLink(LogFiles& logs) : previous_(linkedLogs) { linkedLogs = &logs; }

FailureLogLink::~FailureLogLink() { linkedLogs = previous_; }

}  // namespace nocturna
