#include "app/logs/log_files.h"

#include "app/logs/log_categories.h"
#include "app/logs/log_file_dates.h"
#include "app/platform/seams.h"
#include "app/tasks/task_group.h"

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

// What the writer keeps between entries.
struct WriterState {
    std::optional<QString> path;
    ErrorAppendix errorAppendix;
    // The "API_ERROR" entries still waiting for their appendix.
    TaskGroup pendingWrites;
};

WriterState& writer() {
    static WriterState instance;
    return instance;
}

QString logFilePath(const QString& category, const QDateTime& now) {
    QString suffix = QStringLiteral(".log");
    if (category == category::apiError || category == category::configurationError ||
        category == category::comExecError || category == category::applicationError) {
        suffix = QStringLiteral("-error.log");
    } else if (category == category::cmdExec) {
        suffix = QStringLiteral("-network.log");
    }
    return QDir(localLogsFolderPath()).filePath(logFileDate(now) + suffix);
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
    if (written) {
        file.close();
    }
    if (!written || file.error() != QFileDevice::NoError) {
        throw std::runtime_error(
            QStringLiteral("cannot write log file %1: %2").arg(path, file.errorString()).toStdString());
    }
}

void reportLostEntry(const std::exception& error) { qCWarning(lcLostEntry, "log entry lost: %s", error.what()); }

QCoro::Task<> writeApiErrorEntry(QString path, QString entry) {
    // The entry goes to the file of the day it was made on, even when the
    // diagnostics come back after midnight; failed diagnostics leave it without
    // their block instead of losing it.
    try {
        if (const ErrorAppendix appendix = writer().errorAppendix) {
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

void setLocalLogsFolderPath(std::optional<QString> path) { writer().path = std::move(path); }

QString localLogsFolderPath() {
    if (!writer().path) {
        throw std::logic_error("the local log folder is read before the start-up sequence set it");
    }
    return *writer().path;
}

bool hasLocalLogsFolderPath() { return writer().path.has_value(); }

void setErrorAppendix(ErrorAppendix appendix) { writer().errorAppendix = std::move(appendix); }

namespace {

struct DatedLogFile {
    QString path;        // for the file system
    QString listedPath;  // as the platform writes it, for the log text
    qint64 daysFromNow;
};

std::vector<DatedLogFile> listDatedLogFiles(const QString& folder, const QDateTime& now) {
    QDir dir(folder);
    if (!dir.exists()) {
        throw std::runtime_error(
            QStringLiteral("cannot list log folder %1: it does not exist").arg(folder).toStdString());
    }
    std::vector<DatedLogFile> dated;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        if (const std::optional<QDate> date = dateOfLogFileName(name)) {
            dated.push_back(
                {dir.filePath(name), Seams::platform().join(folder, name), wholeDaysBetween(date->startOfDay(), now)});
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

void deleteOutDateLogs(QString text) {
    text += QStringLiteral("\nBegin delete out date log files...\n");
    const QDateTime now = Seams::clock().now();
    for (const DatedLogFile& file : listDatedLogFiles(localLogsFolderPath(), now)) {
        if (file.daysFromNow != 0) {
            text += QStringLiteral("deleting... ") + file.listedPath + '\n';
            removeFile(file.path);
        }
    }
    writeLogEntry(text, category::toolLocalLogInfo);
}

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

void writeLogEntry(QString text, QString category) {
    try {
        const QDateTime now = Seams::clock().now();
        const QString path = logFilePath(category, now);
        const QString entry = entryHead(category, now) + text;
        if (category == category::apiError) {
            writer().pendingWrites.adopt(writeApiErrorEntry(path, entry));
            return;
        }
        appendEntry(path, entry + '\n');
    } catch (const std::exception& error) {
        reportLostEntry(error);
    }
}

void finishLogEntries(std::chrono::milliseconds limit) {
    if (!writer().pendingWrites.waitEnded(limit)) {
        qCWarning(lcLostEntry, "log entries still waiting for the network diagnostics were not written");
    }
}

void prepareLogFolder() {
    const QString folder = localLogsFolderPath();
    const QDateTime now = Seams::clock().now();
    const std::vector<DatedLogFile> dated = listDatedLogFiles(folder, now);

    const QString today = QDir(folder).filePath(logFileDate(now) + QStringLiteral(".log"));
    QFile todayFile(today);
    if (!todayFile.exists() && !todayFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw std::runtime_error(
            QStringLiteral("cannot create log file %1: %2").arg(today, todayFile.errorString()).toStdString());
    }
    for (const DatedLogFile& file : dated) {
        if (std::abs(file.daysFromNow) > 30) {
            removeFile(file.path);
        }
    }
}

void checkDiskSpace() {
    if (!Seams::platform().isWindows()) {
        return;
    }
    QString text = QStringLiteral("Local Log disk space scanning begin\n");
    std::vector<DriveSpace> drives;
    try {
        drives = Seams::platform().drives();
    } catch (const std::exception& error) {
        qCWarning(lcLogFiles, "disk space query failed: %s", error.what());
        return;
    }
    const DriveSpace* drive = driveOf(drives, localLogsFolderPath());
    if (!drive) {
        return;
    }
    const double availableMb = double(drive->bytesAvailable) / 1024.0 / 1024.0;
    text += QStringLiteral("available MB -> ") + shortestDecimal(availableMb) + QStringLiteral(" MB");
    if (availableMb >= 3.0) {
        writeLogEntry(text, category::toolLocalLogInfo);
        return;
    }
    try {
        deleteOutDateLogs(text);
    } catch (const std::exception& error) {
        qCWarning(lcLogFiles, "deleting old log files stopped: %s", error.what());
    }
}

QString shortestDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QChar('.')) && !text.contains(QChar('e')) && !text.contains(QChar('n')) &&
        !text.contains(QChar('i'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

}  // namespace nocturna
