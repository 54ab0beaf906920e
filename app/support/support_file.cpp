/*
 * Gathers what a run knows into one set of inputs, checks the connection, and lets a worker thread
 * build, mask and write the zip. Everything taken from the run's own objects is read on the
 * caller's thread before the worker starts, and the worker gets a copy of it. A failure on the
 * worker travels back as text and becomes an exception again for the caller.
 */
#include "app/support/support_file.h"

#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/logs/log_files.h"
#include "app/platform/seams.h"
#include "app/record/record_file.h"
#include "app/support/connection_check.h"
#include "app/support/stored_zip.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorosignal.h>

namespace nocturna {
namespace {

std::vector<StoredFolder> storedFolders(const AppContext& context) {
    std::vector<StoredFolder> folders;
    // Each of the four keys gets an entry even when nothing is stored or no preferences are
    // loaded; its path is then empty.
    for (const QString& key : {stateFolderKey, alarmFolderKey, logFolderKey, localLogFolderKey}) {
        const std::optional<QString> path = context.hasPrefs() ? context.prefs().getString(key) : std::nullopt;
        folders.push_back({key, path.value_or(QString())});
    }
    return folders;
}

// Collects the password and tokens held in memory, so that they can be masked even where no key
// stands beside them. Empty ones may be included, since SecretsInText ignores values shorter than
// two characters.
QStringList secretsHeld(const AppContext& context, const CloudClient& cloud) {
    QStringList secrets;
    if (context.hasConfiguration() && context.configuration().pw) {
        secrets << *context.configuration().pw;
    }
    if (cloud.tokenModel) {
        secrets << cloud.tokenModel->token() << cloud.tokenModel->refreshAccessToken();
    }
    if (cloud.accessTokenModel && cloud.accessTokenModel->accesstoken) {
        secrets << *cloud.accessTokenModel->accesstoken;
    }
    return secrets;
}

QString recordPathOf(const Platform& platform) {
    try {
        return recordFilePath(platform);
    } catch (const std::exception&) {
        // The record's summary then says that its place is unknown.
        return {};
    }
}

// Why the file was not written, or nothing: an exception does not cross
// the worker thread.
QString writtenOnWorker(SupportInputs inputs, QString zipPath) {
    try {
        writeSupportFile(inputs, zipPath);
        return {};
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

// The worker's answer, awaited through its watcher's signal, which resumes
// the caller once.
QCoro::Task<QString> workerAnswer(QFuture<QString> future) {
    QFutureWatcher<QString> watcher;
    watcher.setFuture(future);
    // A worker that ends between this test and the wait is not missed: the watcher emits its
    // signal from this thread's event loop, which cannot run until the coroutine suspends.
    if (!future.isFinished()) {
        co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    }
    co_return future.result();
}

}  // namespace

QString supportFilePath(const QString& target, const QDateTime& now) {
    // A folder that does not exist is not a folder here: its name is taken as the zip's own path.
    // An existing "out" at 13:45:30 on 5 March 2024 gives
    // "out/nocturna-support-20240305-134530.zip".
    if (QFileInfo(target).isDir()) {
        return QDir(target).filePath(QStringLiteral("nocturna-support-") +
                                     now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".zip"));
    }
    return target;
}

void writeSupportFile(const SupportInputs& inputs, const QString& zipPath) {
    StoredZip zip(inputs.now);
    try {
        // Masking comes before anything enters the archive, so the zip never holds the unmasked
        // content.
        for (const SupportItem& item : maskedSupportItems(inputs, supportItems(inputs))) {
            zip.add(item.name, item.content);
        }
    } catch (const ZipTooLarge& error) {
        throw SupportFileError("the support file " + zipPath.toStdString() + " was not written: " + error.what());
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit(). If a step before
    // that fails, a file already at the path keeps its content.
    QSaveFile file(zipPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(zip.finished()) < 0 || !file.commit()) {
        throw SupportFileError("the support file " + zipPath.toStdString() +
                               " cannot be written: " + file.errorString().toStdString());
    }
}

QCoro::Task<QString> saveSupportFile(SupportSources sources, QString target) {
    SupportInputs inputs;
    // Read once, so the file name, the date of the zip entries and the choice of recent logs all
    // rest on the same moment.
    inputs.now = sources.seams.clock().now();
    inputs.versionText = QStringLiteral(NOCTURNA_VERSION_TEXT);
    inputs.configPath = sources.context.configPath();
    inputs.storedFolders = storedFolders(sources.context);
    inputs.logFolder = sources.logs.hasFolder() ? sources.logs.folder() : QString();
    inputs.recordPath = recordPathOf(sources.seams.platform());
    inputs.knownSecrets = secretsHeld(sources.context, sources.cloud);
    const QString zipPath = supportFilePath(target, inputs.now);
    // A cloud that does not answer comes back as text, so the support file is still made and tells
    // of it.
    inputs.connection = co_await checkConnection(sources.cloud.baseUrl(), connectionCheckLimit,
                                                 QPointer<RequestsStop>(&sources.cloud.requestsStop()));
    // QtConcurrent::run copies its arguments, so the worker shares no inputs with this coroutine.
    const QString failure = co_await workerAnswer(QtConcurrent::run(writtenOnWorker, inputs, zipPath));
    if (!failure.isEmpty()) {
        throw SupportFileError(failure.toStdString());
    }
    co_return zipPath;
}

}  // namespace nocturna
