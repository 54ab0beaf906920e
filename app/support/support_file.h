#pragma once

#include "app/support/support_items.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace nocturna {

class AppContext;
class CloudClient;
class LogFiles;
class Seams;

// The support file could not be made or written; the message names the
// file and the reason.
class SupportFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file that `target` names: an existing folder receives
// "nocturna-support-yyyyMMdd-HHmmss.zip" dated `now`; anything else is the
// zip file's own path, replaced when it exists.
QString supportFilePath(const QString& target, const QDateTime& now);

// Puts the items together, masks them, and writes them as one zip to
// `zipPath`, whole or not at all. Reads files and folders only: may run on
// a worker thread. Throws SupportFileError.
void writeSupportFile(const SupportInputs& inputs, const QString& zipPath);

// The parts of a run the support file is made from. They outlive every
// support file the run saves.
struct SupportSources {
    const AppContext& context;
    const LogFiles& logs;
    const CloudClient& cloud;
    const Seams& seams;
};

// Checks the connection to the cloud (bounded by connectionCheckLimit and
// stopped with the run's requests), then makes and writes the support file
// on a worker thread, so the window keeps drawing. Yields the path written;
// throws SupportFileError.
QCoro::Task<QString> saveSupportFile(SupportSources sources, QString target);

}  // namespace nocturna
