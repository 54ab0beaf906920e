/*
 * Shows four folders in rows of label, field and change button, and lets the user pick a new one
 * for each. A click starts a coroutine that waits for the folder picker, stores the answer and
 * then redraws the fields. Three rows are input folders held in members; the fourth, the local log
 * folder, has no member and is read again on each redraw. A failed read or picker is only logged,
 * while a refused change also shows a notice.
 */
#include "app/pages/sensor_page_setting.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/app_texts.h"
#include "app/pages/path_field.h"
#include "app/pages/title_bar.h"
#include "app/platform/seams.h"
#include "app/tools/failure_log.h"
#include "app/tools/folder_settings.h"
#include "app/tools/init_sync_tool.h"
#include "app/tools/preferences.h"

namespace nocturna {
namespace {

constexpr int labelColumnWidth = 90;

// What the picker returned, or nothing when there is no picker or the user
// cancelled.
QCoro::Task<std::optional<QString>> pickFolder() {
    FolderPicker* picker = Seams::folderPicker();
    if (!picker) {
        co_return std::nullopt;
    }
    // Covers both a throw from the call itself and one that co_await passes on from the task. The
    // caller then cannot tell a failure from a cancel.
    try {
        co_return co_await picker->pickFolder(texts::pickerConfirm);
    } catch (const std::exception& error) {
        qCWarning(lcFolders, "folder settings: the folder picker failed: %s", error.what());
        co_return std::nullopt;
    }
}

QLineEdit* makeField(QWidget* parent) { return new PathField(parent); }

void reportFailure(const char* what, const std::exception& error) {
    qCWarning(lcFolders, "folder settings: %s failed: %s", what, error.what());
}

// The user hears that the choice did not take; the reason is for the log.
void reportRefusal(const QString& notice, const std::exception& error) {
    reportFailure("changing the folder", error);
    Seams::toast().showText(notice);
}

}  // namespace

SettingView::SettingView(QWidget* parent)
    : QWidget(parent),
      _stateController(makeField(this)),
      _alarmController(makeField(this)),
      _logController(makeField(this)),
      _localLogController(makeField(this)),
      backButton_(new QPushButton(texts::backButton, this)) {
    setObjectName(QStringLiteral("settingView"));
    auto* rows = new QGridLayout;
    rows->setContentsMargins(16, 16, 16, 0);
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(12);
    rows->setColumnMinimumWidth(0, labelColumnWidth);

    // The row number ties these labels to the routines below and to the list in field(): row 2 is
    // 日誌情報, _directoryLogChoose and _logController. Change the order in all three together.
    const QStringList labels = {QStringLiteral("StateInfo"), QStringLiteral("AlarmInfo"), QStringLiteral("日誌情報"),
                                QStringLiteral("ログファイル")};
    using Choose = QCoro::Task<> (SettingView::*)();
    const QList<Choose> routines = {&SettingView::_directoryStateChoose, &SettingView::_directoryAlarmChoose,
                                    &SettingView::_directoryLogChoose, &SettingView::_directoryLocalLogChoose};
    for (int row = 0; row < labels.size(); ++row) {
        auto* label = new QLabel(labels[row], this);
        label->setFixedWidth(labelColumnWidth);
        auto* change = new QPushButton(texts::changeButton, this);
        changeButtons_.append(change);
        // Captured by value, so each button keeps the routine of its own row after the loop has
        // moved on.
        const Choose choose = routines[row];
        connect(change, &QPushButton::clicked, this, [this, choose] { startChoice(choose); });
        rows->addWidget(label, row, 0);
        rows->addWidget(field(row), row, 1);
        rows->addWidget(change, row, 2);
    }
    connect(backButton_, &QPushButton::clicked, this, &SettingView::closeRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->addWidget(new TitleBar(this));
    layout->addLayout(rows);
    layout->addStretch(1);
    layout->addWidget(backButton_, 0, Qt::AlignHCenter);

    initState();
}

// Gives null for a row outside the list, since value() checks the range; field() does the same.
QPushButton* SettingView::changeButton(int row) const { return changeButtons_.value(row); }

QLineEdit* SettingView::field(int row) const {
    const QList<QLineEdit*> fields = {_stateController, _alarmController, _logController, _localLogController};
    return fields.value(row);
}

void SettingView::initState() {
    // A store that cannot be read shows the rows as unset rather than
    // leaving the page half built.
    try {
        // The reads run in order: if one throws, the paths already read are kept and the later
        // ones stay unset.
        const Preferences& prefs = InitSyncTool::prefs();
        statePath_ = prefs.getString(stateFolderKey);
        alarmPath_ = prefs.getString(alarmFolderKey);
        logPath_ = prefs.getString(logFolderKey);
    } catch (const std::exception& error) {
        reportFailure("reading the folder preferences", error);
    }
    redraw();
}

// Copies the state into the fields. The log folder is read in its own try, so when that fails its
// field keeps the old text and the other three are still updated.
void SettingView::redraw() {
    _stateController->setText(statePath_.value_or(texts::noFolder));
    _alarmController->setText(alarmPath_.value_or(texts::noFolder));
    _logController->setText(logPath_.value_or(texts::noFolder));
    try {
        _localLogController->setText(InitSyncTool::localLogsFolderPath());
    } catch (const std::exception& error) {
        reportFailure("reading the local log folder", error);
    }
}

// Drops the returned task without waiting for it. A QCoro task starts at once and runs to its end
// even when nobody holds it, so the choice may outlive the page.
void SettingView::startChoice(QCoro::Task<> (SettingView::*choose)()) { (this->*choose)(); }

// Not a coroutine itself: it hands on the task of the shared routine. The member and the key
// passed must belong to the same folder, or the page would show one folder and store another.
QCoro::Task<> SettingView::_directoryStateChoose() {
    return chooseInputFolder(&SettingView::statePath_, stateFolderKey);
}

QCoro::Task<> SettingView::_directoryAlarmChoose() {
    return chooseInputFolder(&SettingView::alarmPath_, alarmFolderKey);
}

QCoro::Task<> SettingView::_directoryLogChoose() { return chooseInputFolder(&SettingView::logPath_, logFolderKey); }

// Stores first and updates the page after, so a refused folder leaves the member and the field as
// they were. `key` is taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> SettingView::chooseInputFolder(std::optional<QString> SettingView::*path, QString key) {
    // The page can be destroyed while the picker is open, so after the co_await its members are
    // touched only once `self` is found to be alive.
    QPointer<SettingView> self(this);
    const std::optional<QString> chosen = co_await pickFolder();
    if (!chosen) {
        co_return;
    }
    try {
        // Runs whether or not the page still exists, so a folder chosen after it closed is still
        // stored.
        storeInputFolder(key, *chosen);
    } catch (const std::exception& error) {
        reportRefusal(texts::folderRefused, error);
        co_return;
    }
    if (self) {
        self->*path = *chosen;
        self->redraw();
    }
}

QCoro::Task<> SettingView::_directoryLocalLogChoose() {
    QPointer<SettingView> self(this);
    const std::optional<QString> chosen = co_await pickFolder();
    if (!chosen) {
        co_return;
    }
    try {
        changeLocalLogFolder(*chosen);
    } catch (const std::exception& error) {
        reportRefusal(texts::logFolderRefused, error);
    }
    // Reached after a refusal too: there is no member to protect, and redraw() shows whatever path
    // InitSyncTool reports.
    if (self) {
        self->redraw();
    }
}

}  // namespace nocturna
