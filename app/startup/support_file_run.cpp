#include "app/startup/support_file_run.h"

#include "app/startup/runtime.h"
#include "app/startup/startup_sequence.h"
#include "app/support/support_file.h"

#include <qcoro/qcorotask.h>

#include <QDir>

#include <cstdio>

namespace nocturna {
namespace {

// Never throws: QCoro::waitFor would not return from a task that does.
QCoro::Task<int> savedOrReported(Runtime& runtime, QString target) {
    try {
        const SupportSources sources{runtime.context, runtime.logs, runtime.cloud, runtime.seams};
        const QString written = co_await saveSupportFile(sources, target);
        std::fprintf(stdout, "support file written: %s\n", QDir::toNativeSeparators(written).toUtf8().constData());
        co_return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nocturna: %s\n", error.what());
        co_return 1;
    }
}

}  // namespace

int saveSupportFileFromCommandLine(Runtime& runtime, QString target) {
    try {
        runtime.logs.setFolder(localLogsFolderChoice(runtime));
    } catch (const std::exception& error) {
        // The file still tells the rest; its folder list says none is known.
        std::fprintf(stderr, "nocturna: the log folder is unknown, no log files go in: %s\n", error.what());
    }
    return QCoro::waitFor(savedOrReported(runtime, std::move(target)));
}

}  // namespace nocturna
