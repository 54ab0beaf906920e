#pragma once

#include "app/startup/runtime.h"
#include "tests/support/fakes.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace nocturna::testing {

// A fresh temporary home for one test: a run of its own whose preferences
// are an INI file there, the local log folder "logs" in it, and seams with a
// fake platform whose support folder is "support", a pinned clock and a
// recording toast.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The test's run and its parts.
    Runtime& runtime() const { return *runtime_; }
    AppContext& context() const { return runtime_->context; }
    CloudClient& cloud() const { return runtime_->cloud; }
    SyncOutcomes& outcomes() const { return runtime_->outcomes; }
    ScanServices& services() const { return runtime_->services; }
    Seams& seams() const { return runtime_->seams; }
    LogFiles& logs() const { return runtime_->logs; }
    // Ends the run and begins a new one, as a restart of the program would,
    // with the home's preferences, the same seams and no log folder yet; the
    // files stay.
    void restart();

    QString path(const QString& relative) const;
    // Makes the folder (and its parents) and returns its path.
    QString makeFolder(const QString& relative) const;
    void writeFile(const QString& relativeOrAbsolute, const QByteArray& content) const;
    // Dates a file as changed `secondsAgo` ago. A sleep log written just now
    // counts as still being written, and a pass leaves it for later.
    void dateChanged(const QString& file, qint64 secondsAgo = 2 * 24 * 3600) const;
    // Writes a configuration file and points the start-up sequence at it.
    void writeConfig(const QByteArray& json) const;
    // Opens a fresh database in the home and creates its tables.
    void openDatabase() const;

    QString logFolder() const { return path(QStringLiteral("logs")); }
    // The content of one of today's log files: "" for ".log", "-error", "-network".
    QString todayLog(const QString& suffix = QString()) const;

    QTemporaryDir home;
    std::unique_ptr<Runtime> runtime_;
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingToast> toast = std::make_shared<RecordingToast>();
};

QString readText(const QString& path);

// A configuration with every key set to usable values.
QByteArray fullConfigJson();

}  // namespace nocturna::testing
