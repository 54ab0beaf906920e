/*
 * Appends headed entries to the day's log files and clears out old ones. write picks the file by
 * category and appends at once, except for API errors, whose entries wait among pendingWrites_ for
 * the network diagnostics; finish gives those a limited time to end. prepareFolder and
 * checkDiskSpace do the clearing, both by way of listDatedLogFiles, which takes a file's age from
 * its name. The folder must be set first: without it write reports the entry as lost and
 * prepareFolder throws.
 */
#include "app/logs/log_files.h"

#include "app/logs/log_categories.h"
#include "app/logs/log_file_dates.h"

#include <QDir>
#include <QFile>

#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

namespace nocturna {
namespace {

const QString dateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString rule = QString(46, QChar('-'));

QString logFilePath(const QString& folder, const QString& category, const QDateTime& now) {
    QString suffix = QStringLiteral(".log");
    if (category == category::apiError || category == category::configurationError ||
        category == category::comExecError || category == category::applicationError) {
        suffix = QStringLiteral("-error.log");
    } else if (category == category::cmdExec) {
        suffix = QStringLiteral("-network.log");
    }
    return QDir(folder).filePath(logFileDate(now) + suffix);
}

QString entryHead(const QString& category, const QDateTime& now) {
    return rule + '\n' + now.toString(dateFormat) + QStringLiteral("    ") + category + '\n' + rule + '\n';
}

// One append-mode write per entry; the folder must exist already.
void appendEntry(const QString& path, const QString& entry) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw std::runtime_error(
            QStringLiteral("cannot open log file %1: %2").arg(path, file.errorString()).toStdString());
    }
    const QByteArray bytes = entry.toUtf8();
    // The write only fills Qt's buffer; a full disk shows in the flush, and
    // a file system that writes on close shows there.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    // After a failed write the file is left for its destructor to close, because close() would
    // reset the error text used below.
    if (written) {
        file.close();
    }
    if (!written || file.error() != QFileDevice::NoError) {
        throw std::runtime_error(
            QStringLiteral("cannot write log file %1: %2").arg(path, file.errorString()).toStdString());
    }
}

void reportLostEntry(const std::exception& error) { qCWarning(lcLostEntry, "log entry lost: %s", error.what()); }

// The arguments are taken by value, as the coroutine can outlive the write call that started it.
// Both steps catch their own errors, so a failed diagnosis still lets the entry be written.
QCoro::Task<> writeApiErrorEntry(ErrorAppendix appendix, QString path, QString entry) {
    // The entry goes to the file of the day it was made on, even when the
    // diagnostics come back after midnight; failed diagnostics leave it without
    // their block instead of losing it.
    try {
        if (appendix) {
            if (const std::optional<QString> block = co_await appendix()) {
                entry += *block;
            }
        }
    } catch (const std::exception& error) {
        qCWarning(lcLogFiles, "network diagnostics failed: %s", error.what());
    }
    try {
        appendEntry(path, entry + '\n');
    } catch (const std::exception& error) {
        reportLostEntry(error);
    }
}

}  // namespace

namespace {

struct DatedLogFile {
    QString path;        // for the file system
    QString listedPath;  // as the platform writes it, for the log text
    qint64 daysFromNow;
};

std::vector<DatedLogFile> listDatedLogFiles(const Platform& platform, const QString& folder, const QDateTime& now) {
    QDir dir(folder);
    // entryList gives an empty list for a missing folder, which would look like a folder without
    // logs.
    if (!dir.exists()) {
        throw std::runtime_error(
            QStringLiteral("cannot list log folder %1: it does not exist").arg(folder).toStdString());
    }
    std::vector<DatedLogFile> dated;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        // A file whose name holds no date is left out, so neither clearing deletes it.
        if (const std::optional<QDate> date = dateOfLogFileName(name)) {
            // Counted from the midnight that begins the file's day: at 10:00 yesterday's file is
            // 34 hours old, which gives 1, and tomorrow's is at -14 hours, which gives 0 like
            // today's.
            dated.push_back(
                {dir.filePath(name), platform.join(folder, name), wholeDaysBetween(date->startOfDay(), now)});
        }
    }
    return dated;
}

void removeFile(const QString& path) {
    QFile file(path);
    if (!file.remove()) {
        throw std::runtime_error(
            QStringLiteral("cannot delete log file %1: %2").arg(path, file.errorString()).toStdString());
    }
}

// Compares the part before the first backslash: "C:\logs" gives "C:", and a root of "C:\" is cut
// to "C:" to match. The result points into drives and is valid no longer than that vector; null
// means that no drive matched.
const DriveSpace* driveOf(const std::vector<DriveSpace>& drives, const QString& folder) {
    const QString drivePart = folder.section(QChar('\\'), 0, 0);
    for (const DriveSpace& drive : drives) {
        const QString root = drive.root.endsWith(QChar('\\')) ? drive.root.chopped(1) : drive.root;
        if (root.compare(drivePart, Qt::CaseInsensitive) == 0 ||
            drive.device.compare(drivePart, Qt::CaseInsensitive) == 0) {
            return &drive;
        }
    }
    return nullptr;
}

}  // namespace

LogFiles::LogFiles(const Seams& seams) : seams_(seams) {}

LogFiles::~LogFiles() = default;

void LogFiles::setFolder(std::optional<QString> path) { folder_ = std::move(path); }

QString LogFiles::folder() const {
    if (!folder_) {
        throw std::logic_error("the local log folder is read before the start-up sequence set it");
    }
    return *folder_;
}

void LogFiles::setErrorAppendix(ErrorAppendix appendix) { errorAppendix_ = std::move(appendix); }

void LogFiles::write(QString text, QString category) {
    try {
        // Read once, so the file name and the heading agree even at midnight.
        const QDateTime now = seams_.clock().now();
        const QString path = logFilePath(folder(), category, now);
        const QString entry = entryHead(category, now) + text;
        if (category == category::apiError) {
            // The entry goes in without its closing line break, as the diagnostics block may still
            // follow.
            pendingWrites_.adopt(writeApiErrorEntry(errorAppendix_, path, entry));
            return;
        }
        appendEntry(path, entry + '\n');
    } catch (const std::exception& error) {
        reportLostEntry(error);
    }
}

void LogFiles::finish(std::chrono::milliseconds limit) {
    if (!pendingWrites_.waitEnded(limit)) {
        qCWarning(lcLostEntry, "log entries still waiting for the network diagnostics were not written");
    }
}

void LogFiles::prepareFolder() {
    const QString folder = this->folder();
    const QDateTime now = seams_.clock().now();
    const std::vector<DatedLogFile> dated = listDatedLogFiles(seams_.platform(), folder, now);

    const QString today = QDir(folder).filePath(logFileDate(now) + QStringLiteral(".log"));
    QFile todayFile(today);
    // Opening in append mode is enough to create the file; nothing is written.
    if (!todayFile.exists() && !todayFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw std::runtime_error(
            QStringLiteral("cannot create log file %1: %2").arg(today, todayFile.errorString()).toStdString());
    }
    for (const DatedLogFile& file : dated) {
        // Files dated ahead count too: 30 days either way stay, 31 go.
        if (std::abs(file.daysFromNow) > 30) {
            removeFile(file.path);
        }
    }
}

// Keeps just the files at 0 days, where prepareFolder allows 30. The deletions are added to the
// caller's text to make one entry; a file that cannot be removed throws before that entry is
// written.
void LogFiles::deleteOutDateLogs(QString text) {
    text += QStringLiteral("\nBegin delete out date log files...\n");
    const QDateTime now = seams_.clock().now();
    for (const DatedLogFile& file : listDatedLogFiles(seams_.platform(), folder(), now)) {
        if (file.daysFromNow != 0) {
            text += QStringLiteral("deleting... ") + file.listedPath + '\n';
            removeFile(file.path);
        }
    }
    write(text, category::toolLocalLogInfo);
}

void LogFiles::checkDiskSpace() {
    const Platform& platform = seams_.platform();
    // driveOf splits the folder at backslashes, so the check fits Windows paths only.
    if (!platform.isWindows()) {
        return;
    }
    QString text = QStringLiteral("Local Log disk space scanning begin\n");
    std::vector<DriveSpace> drives;
    try {
        drives = platform.drives();
    } catch (const std::exception& error) {
        qCWarning(lcLogFiles, "disk space query failed: %s", error.what());
        return;
    }
    const DriveSpace* drive = driveOf(drives, folder());
    if (!drive) {
        return;
    }
    const double availableMb = double(drive->bytesAvailable) / 1024.0 / 1024.0;
    text += QStringLiteral("available MB -> ") + shortestDecimal(availableMb) + QStringLiteral(" MB");
    // The limit is inclusive: 3145728 bytes come to exactly 3.0 and delete nothing.
    if (availableMb >= 3.0) {
        write(text, category::toolLocalLogInfo);
        return;
    }
    try {
        // deleteOutDateLogs writes text itself, so this branch does not.
        deleteOutDateLogs(text);
    } catch (const std::exception& error) {
        qCWarning(lcLogFiles, "deleting old log files stopped: %s", error.what());
    }
}

QString shortestDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // A whole number comes out without a point, so 12 becomes "12.0". An exponent, inf or nan is
    // caught by the letters e, n and i and stays as it is.
    if (!text.contains(QChar('.')) && !text.contains(QChar('e')) && !text.contains(QChar('n')) &&
        !text.contains(QChar('i'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

}  // namespace nocturna
