/*
 * Builds and ends the run that a test works on, and puts files, configuration and a database into
 * its temporary folder. SetUp prepares the platform's support folder, lets restart() build the run
 * and then sets the log folder, which a new run does not have. The platform, clock and toast fakes
 * belong to the fixture and outlive each run, so a test can hold on to them across a restart.
 */
#include "tests/support/temp_home.h"

#include "app/diagnostics/network_diagnostics.h"
#include "app/notices/toast_notices.h"
#include "app/record/record_file.h"
#include "app/record/sent_keys.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna::testing {

void TempHome::SetUp() {
    ASSERT_TRUE(home.isValid());
    platform->support = makeFolder(QStringLiteral("support"));
    restart();
    logs().setFolder(makeFolder(QStringLiteral("logs")));
}

namespace {

// An error entry still waiting for its diagnostics reads the run's context
// and client: it ends before they go.
constexpr std::chrono::seconds pendingEntriesLimit(5);

}  // namespace

void TempHome::TearDown() {
    if (runtime_) {
        runtime_->logs.finish(pendingEntriesLimit);
        runtime_.reset();
    }
}

void TempHome::restart() {
    Seams seams;
    if (runtime_) {
        // Copied before the old run goes, so a seam that a test replaced stays replaced in the new
        // run.
        seams = runtime_->seams;
        runtime_->logs.finish(pendingEntriesLimit);
        runtime_.reset();
    } else {
        seams.setPlatform(platform);
        seams.setClock(clock);
        seams.setToast(toast);
    }
    runtime_ = std::make_unique<Runtime>(std::move(seams));
    runtime_->notices.listen(std::make_shared<ToastNotices>(toast));
    runtime_->context.setPrefs(Preferences::openFile(path(QStringLiteral("prefs.ini"))));
    runtime_->logs.setErrorAppendix(rateLimitedDiagnostics(runtime_->context, runtime_->cloud));
    // One try per request unless the test is about trying again: the real
    // waits between tries would hold every failure test for tens of seconds.
    runtime_->cloud.setRetryPolicy(RetryPolicy{.backoff = {}});
}

QString TempHome::path(const QString& relative) const { return home.filePath(relative); }

QString TempHome::makeFolder(const QString& relative) const {
    const QString folder = path(relative);
    QDir().mkpath(folder);
    return folder;
}

void TempHome::writeFile(const QString& relativeOrAbsolute, const QByteArray& content) const {
    // An absolute path is taken as it is, so a test can also write into a folder it got from
    // makeFolder().
    const QString file = QDir::isAbsolutePath(relativeOrAbsolute) ? relativeOrAbsolute : path(relativeOrAbsolute);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // A failed ASSERT in a helper returns from the helper only; the test is marked as failed but
    // goes on.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    out.write(content);
}

void TempHome::dateChanged(const QString& file, qint64 secondsAgo) const {
    // ReadWrite keeps the content, which WriteOnly alone would truncate, and setFileTime needs an
    // open file.
    QFile dated(file);
    ASSERT_TRUE(dated.open(QIODevice::ReadWrite)) << file.toStdString();
    // Counted back from the system's time, not from the pinned clock.
    ASSERT_TRUE(dated.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime))
        << file.toStdString();
}

void TempHome::writeConfig(const QByteArray& json) const {
    writeFile(QStringLiteral("config.json"), json);
    context().setConfigPath(path(QStringLiteral("config.json")));
}

void TempHome::openDatabase() const {
    context().setDatabase(openRecordConnection(path(QStringLiteral("test.db"))));
    createRecordTables(context().database());
}

QString TempHome::todayLog(const QString& suffix) const {
    // The day comes from the pinned clock, so the name stays the same when a test runs past
    // midnight.
    return readText(logFolder() + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + suffix +
                    QStringLiteral(".log"));
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened reads as empty text, so a test's contains() check fails
        // there instead of stopping the program.
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QByteArray fullConfigJson() {
    return R"({"id":"office-user","pw":"s3cret-pass","officeCode":"OF001","toSleepThreshold":3,)"
           R"("logsIsAutoScanning":true,"logsAutoScanningMinute":5,"stateInfoIsAutoScanning":true,)"
           R"("stateInfoAutoScanningMinute":10,"cmdInfoInterval":1})";
}

}  // namespace nocturna::testing
