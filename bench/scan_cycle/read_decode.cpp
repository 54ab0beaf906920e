// The yardstick for one scan cycle: read every sleep-log file of a log folder
// and the alarm file, and decode them with the routines the program uses,
// without parsing, analysing, recording or uploading anything.
//
//   read_decode LOG_FOLDER ALARM_FILE [--parse]
//
// Prints one line of JSON: files, bytes, seconds (wall time of the reading
// and decoding), peak_rss_kib. With --parse the sleep logs are also split
// into rows and fields, which shows how much of a cycle the CSV reading takes.

#include "app/sleep_log/sleep_log.h"
#include "app/sleep_log/sleep_log_reader.h"
#include "app/text/shift_jis.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

// The sleep-log files in the two levels the program looks at, in listing order.
QStringList sleepLogFiles(const QString& logFolder) {
    QStringList files;
    const QDir root(logFolder);
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort)) {
        if (!sub.endsWith(QStringLiteral("_NemuriScan"))) {
            continue;
        }
        const QDir folder(root.filePath(sub));
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
            if (name.endsWith(QStringLiteral(".csv"))) {
                files.append(folder.filePath(name));
            }
        }
    }
    return files;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    return file.readAll();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && QString::fromUtf8(argv[3]) != QStringLiteral("--parse"))) {
        std::fprintf(stderr, "usage: read_decode LOG_FOLDER ALARM_FILE [--parse]\n");
        return 2;
    }
    const bool parse = argc == 4;
    try {
        const auto start = std::chrono::steady_clock::now();
        const QStringList files = sleepLogFiles(QString::fromLocal8Bit(argv[1]));
        qint64 bytes = 0;
        qint64 characters = 0;
        qint64 rows = 0;
        for (const QString& path : files) {
            const QByteArray raw = readAll(path);
            bytes += raw.size();
            nocturna::SleepLogText decoded = nocturna::decodeSleepLog(raw, nocturna::decodeShiftJisReplacingInvalid);
            characters += decoded.text.size();
            if (parse) {
                // The reader splits the bytes; the decoding above stays the yardstick.
                rows += nocturna::SleepLog::parse(raw, nocturna::decodeShiftJisReplacingInvalid).rowCount();
            }
        }
        const QByteArray alarms = readAll(QString::fromLocal8Bit(argv[2]));
        bytes += alarms.size();
        characters += nocturna::decodeSleepLog(alarms, nocturna::decodeShiftJisReplacingInvalid).text.size();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf(
            "{\"files\": %lld, \"bytes\": %lld, \"characters\": %lld, \"rows\": %lld, \"seconds\": %.6f, "
            "\"peak_rss_kib\": %ld}\n",
            static_cast<long long>(files.size() + 1), static_cast<long long>(bytes), static_cast<long long>(characters),
            static_cast<long long>(rows), elapsed.count(), usage.ru_maxrss);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "read_decode: %s\n", error.what());
        return 1;
    }
}
