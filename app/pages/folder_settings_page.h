#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>
#include <optional>

class QLineEdit;
class QPushButton;

namespace nocturna {

// The folder settings page: the three input folders of the sensor system and
// the folder of our own log files. Each confirmed choice is stored at once.
class SettingView : public QWidget {
    Q_OBJECT

public:
    explicit SettingView(QWidget* parent = nullptr);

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
    void startChoice(QCoro::Task<> (SettingView::*choose)());

    QCoro::Task<> _directoryStateChoose();
    QCoro::Task<> _directoryAlarmChoose();
    QCoro::Task<> _directoryLogChoose();
    QCoro::Task<> _directoryLocalLogChoose();
    // The three input folders share one routine; only the field and key differ.
    QCoro::Task<> chooseInputFolder(std::optional<QString> SettingView::*path, QString key);

    std::optional<QString> statePath_;
    std::optional<QString> alarmPath_;
    std::optional<QString> logPath_;

    QLineEdit* _stateController;
    QLineEdit* _alarmController;
    QLineEdit* _logController;
    QLineEdit* _localLogController;
    QList<QPushButton*> changeButtons_;
    QPushButton* backButton_;
};

}  // namespace nocturna
