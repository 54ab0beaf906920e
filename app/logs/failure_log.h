#pragma once

#include "app/logs/log_categories.h"
#include "app/logs/log_files.h"

namespace nocturna {

// Installs the handler. Messages of other categories (Qt's own) go on to the
// handler that was there before. A message that the handler itself causes
// (an entry it could not write) reaches standard error only: Qt does not
// call a handler again from within it.
void installFailureLog();

// While it lives, a failure reported under one of the program's categories on
// the event-loop thread also goes to the error log of the linked log files,
// once they have a folder. Qt keeps one message handler for the whole
// process, so this link is the one thing a run leaves there: the run that
// owns the log files holds it, and when it ends the link made before it
// comes back.
class FailureLogLink {
public:
    explicit FailureLogLink(LogFiles& logs);
    ~FailureLogLink();
    FailureLogLink(const FailureLogLink&) = delete;
    FailureLogLink& operator=(const FailureLogLink&) = delete;

private:
    LogFiles* previous_;
};

}  // namespace nocturna
