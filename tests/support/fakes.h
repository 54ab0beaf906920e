#pragma once

#include "app/platform/seams.h"
#include "tests/support/await_task.h"
#include "tests/support/qt_printers.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <functional>
#include <vector>

namespace nocturna::testing {

// A platform whose every answer the test sets.
class FakePlatform : public Platform {
public:
    bool windows = false;
    QMap<QString, QString> variables;
    QString support;
    std::vector<DriveSpace> driveList;
    bool drivesFail = false;

    bool isWindows() const override { return windows; }
    QChar pathSeparator() const override { return windows ? QChar('\\') : QChar('/'); }
    std::optional<QString> environment(const QString& name) const override;
    QString supportFolder() const override;
    std::vector<DriveSpace> drives() const override;
};

// A clock that stands still until the test moves it.
class FakeClock : public Clock {
public:
    QDateTime current = QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0));
    QDateTime now() const override { return current; }
    void advanceSeconds(qint64 seconds) { current = current.addSecs(seconds); }
};

// Records every notice and overlay.
class RecordingToast : public Toast {
public:
    struct Shown {
        QString text;
        bool centred;
    };
    std::vector<Shown> texts;
    int overlaysShown = 0;
    int overlaysOpen = 0;

    void showText(const QString& text, bool centred = false) override { texts.push_back({text, centred}); }
    std::shared_ptr<LoadingHandle> showLoading() override;
    QStringList textList() const;
};

// Answers "exec" calls through a function the test sets; records the calls.
class FakeChannel : public MethodChannel {
public:
    QStringList calls;
    std::function<QString(const QString& method, const QString& argument)> answer;

    QCoro::Task<QString> invokeString(QString method, QString argument) override;
};

}  // namespace nocturna::testing
