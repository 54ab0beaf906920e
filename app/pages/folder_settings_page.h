#pragma once

#include "app/tasks/task_group.h"

#include <qcoro/qcorotask.h>

#include <QWidget>
#include <optional>

class QLineEdit;
class QPushButton;

namespace nocturna {

struct Runtime;

// The folder settings page: the three input folders of the sensor system and
// the folder of our own log files. Each confirmed choice is stored at once.
class FolderSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit FolderSettingsPage(Runtime& runtime, QWidget* parent = nullptr);

    // The "変更" buttons in row order, and "戻る".
    QPushButton* changeButton(int row) const;
    QPushButton* backButton() const { return backButton_; }
    QLineEdit* field(int row) const;

Q_SIGNALS:
    // "戻る" was pressed; the page stack closes the page.
    void closeRequested();

private:
    void initState();
    void redraw();
    void startChoice(QCoro::Task<> (FolderSettingsPage::*choose)());

    QCoro::Task<> directoryStateChoose_();
    QCoro::Task<> directoryAlarmChoose_();
    QCoro::Task<> directoryLogChoose_();
    QCoro::Task<> directoryLocalLogChoose_();
    // The three input folders share one routine; only the field and key differ.
    QCoro::Task<> chooseInputFolder(std::optional<QString> FolderSettingsPage::*path, QString key);

    // Outlives the page: a choice that ends after the page closed still
    // stores into it.
    Runtime& runtime_;
    std::optional<QString> statePath_;
    std::optional<QString> alarmPath_;
    std::optional<QString> logPath_;

    QLineEdit* stateController_;
    QLineEdit* alarmController_;
    QLineEdit* logController_;
    QLineEdit* localLogController_;
    QList<QPushButton*> changeButtons_;
    QPushButton* backButton_;
    // The folder choices the page started.
    TaskGroup tasks_;
};

}  // namespace nocturna
