/*
 * Shows four folder rows and lets the user change each through the platform's folder picker. A
 * click goes through startChoice, which starts the row's coroutine and hands it to tasks_; the
 * coroutine waits for the picker, stores the choice, logs it, shows a toast and redraws. The three
 * input folders share chooseInputFolder and are mirrored in the page's path members, while the
 * local log folder is read from runtime_.logs. Since the page may close during the wait, the
 * coroutines then work on Runtime and touch the page only after a QPointer check.
 */
#include "app/pages/folder_settings_page.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/config/preferences.h"
#include "app/logs/log_categories.h"
#include "app/startup/runtime.h"
#include "app/startup/stored_folders.h"
#include "app/widgets/app_texts.h"
#include "app/widgets/path_field.h"
#include "app/widgets/title_bar.h"

namespace nocturna {
namespace {

constexpr int labelColumnWidth = 90;

// Where the picker opens: the row's folder, else the user's home.
QString startFolderOf(const std::optional<QString>& current) { return current.value_or(QDir::homePath()); }

// An input folder as the user types and reads it: the dialog answers with
// "/" on every system, while a path given on the command line or stored
// earlier may use the platform's own separator. The sync configuration file
// and the page then hold one spelling.
QString inputFolderText(const Platform& platform, const QString& path) { return platform.nativeSeparators(path); }

// What the picker returned, or nothing when there is no picker or the user
// cancelled.
QCoro::Task<std::optional<QString>> pickFolder(const Seams& seams, QString startFolder) {
    FolderPicker* picker = seams.folderPicker();
    // No picker ends like a cancel: callers get nothing and leave the folder as it is.
    if (!picker) {
        co_return std::nullopt;
    }
    // A picker that throws is logged and then treated as a cancel, so the calling coroutine needs
    // no handler around its co_await.
    try {
        co_return co_await picker->pickFolder(texts::pickerConfirm, startFolder);
    } catch (const std::exception& error) {
        qCWarning(lcFolders, "folder settings: the folder picker failed: %s", error.what());
        co_return std::nullopt;
    }
}

QLineEdit* makeField(QWidget* parent) { return new PathField(parent); }

void reportFailure(const char* what, const std::exception& error) {
    qCWarning(lcFolders, "folder settings: %s failed: %s", what, error.what());
}

// Every folder the user chose goes into the day's log with the one it
// replaced, so a scan that suddenly finds nothing can be traced to the change.
void logChange(LogFiles& logs, const QString& key, const std::optional<QString>& previous, const QString& chosen) {
    // The three-argument arg() fills all places in one pass, so a folder whose name contains %1 is
    // not substituted again. A first choice logs as "(none) -> " and the new path.
    logs.write(QStringLiteral("%1 changed: %2 -> %3").arg(key, previous.value_or(QStringLiteral("(none)")), chosen),
               category::configurationInfo);
}

// The user hears that the choice did not take; the reason is for the log.
void reportRefusal(const Seams& seams, const QString& notice, const std::exception& error) {
    reportFailure("changing the folder", error);
    seams.toast().showText(notice);
}

}  // namespace

FolderSettingsPage::FolderSettingsPage(Runtime& runtime, QWidget* parent)
    : QWidget(parent),
      runtime_(runtime),
      stateController_(makeField(this)),
      alarmController_(makeField(this)),
      logController_(makeField(this)),
      localLogController_(makeField(this)),
      backButton_(new QPushButton(texts::backButton, this)) {
    setObjectName(QStringLiteral("settingView"));
    auto* rows = new QGridLayout;
    rows->setContentsMargins(16, 16, 16, 0);
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(12);
    rows->setColumnMinimumWidth(0, labelColumnWidth);

    const QStringList labels = {texts::stateFolderLabel, texts::alarmFolderLabel, texts::sleepLogFolderLabel,
                                texts::localLogFolderLabel};
    using Choose = QCoro::Task<> (FolderSettingsPage::*)();
    // Row order ties labels, routines and field() together: row 2 is the sleep log label,
    // directoryLogChoose_ and logController_. A new row must take the same position in all three,
    // or a button would change another row's folder.
    const QList<Choose> routines = {
        &FolderSettingsPage::directoryStateChoose_, &FolderSettingsPage::directoryAlarmChoose_,
        &FolderSettingsPage::directoryLogChoose_, &FolderSettingsPage::directoryLocalLogChoose_};
    for (int row = 0; row < labels.size(); ++row) {
        auto* label = new QLabel(labels[row], this);
        label->setFixedWidth(labelColumnWidth);
        auto* change = new QPushButton(texts::changeButton, this);
        changeButtons_.append(change);
        const Choose choose = routines[row];
        connect(change, &QPushButton::clicked, this, [this, choose] { startChoice(choose); });
        rows->addWidget(label, row, 0);
        rows->addWidget(field(row), row, 1);
        rows->addWidget(change, row, 2);
    }
    connect(backButton_, &QPushButton::clicked, this, &FolderSettingsPage::closeRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->addWidget(new TitleBar(this));
    layout->addLayout(rows);
    layout->addStretch(1);
    layout->addWidget(backButton_, 0, Qt::AlignHCenter);

    initState();
}

// value() gives a null pointer for a row out of range instead of asserting.
QPushButton* FolderSettingsPage::changeButton(int row) const { return changeButtons_.value(row); }

QLineEdit* FolderSettingsPage::field(int row) const {
    const QList<QLineEdit*> fields = {stateController_, alarmController_, logController_, localLogController_};
    return fields.value(row);
}

void FolderSettingsPage::initState() {
    // A store that cannot be read shows the rows as unset rather than
    // leaving the page half built.
    try {
        // The reads stop at the first one that throws; paths read before it stay set and are
        // shown.
        const Preferences& prefs = runtime_.context.prefs();
        statePath_ = prefs.getString(stateFolderKey);
        alarmPath_ = prefs.getString(alarmFolderKey);
        logPath_ = prefs.getString(logFolderKey);
    } catch (const std::exception& error) {
        reportFailure("reading the folder preferences", error);
    }
    redraw();
}

void FolderSettingsPage::redraw() {
    const Platform& platform = runtime_.seams.platform();
    stateController_->setText(statePath_ ? inputFolderText(platform, *statePath_) : texts::noFolder);
    alarmController_->setText(alarmPath_ ? inputFolderText(platform, *alarmPath_) : texts::noFolder);
    logController_->setText(logPath_ ? inputFolderText(platform, *logPath_) : texts::noFolder);
    // Asked of the log files at each redraw, not kept in a path member. If that throws, the field
    // keeps the text it had.
    try {
        localLogController_->setText(runtime_.logs.folder());
    } catch (const std::exception& error) {
        reportFailure("reading the local log folder", error);
    }
}

// QCoro tasks start at once, so the routine has run up to its first real wait before tasks_ takes
// it.
void FolderSettingsPage::startChoice(QCoro::Task<> (FolderSettingsPage::*choose)()) { tasks_.adopt((this->*choose)()); }

QCoro::Task<> FolderSettingsPage::directoryStateChoose_() {
    return chooseInputFolder(&FolderSettingsPage::statePath_, stateFolderKey);
}

QCoro::Task<> FolderSettingsPage::directoryAlarmChoose_() {
    return chooseInputFolder(&FolderSettingsPage::alarmPath_, alarmFolderKey);
}

QCoro::Task<> FolderSettingsPage::directoryLogChoose_() {
    return chooseInputFolder(&FolderSettingsPage::logPath_, logFolderKey);
}

// path and key are taken by value, so they live in the coroutine frame across the wait. path names
// a member, not an address, and is applied to the page only before the wait or after the check of
// self.
QCoro::Task<> FolderSettingsPage::chooseInputFolder(std::optional<QString> FolderSettingsPage::*path, QString key) {
    QPointer<FolderSettingsPage> self(this);
    // Fetched before the wait: runtime_ is a member and cannot be read once the page is gone.
    Runtime& runtime = runtime_;
    const std::optional<QString> previous = this->*path;
    const std::optional<QString> picked = co_await pickFolder(runtime.seams, startFolderOf(previous));
    if (!picked) {
        co_return;
    }
    const std::optional<QString> chosen = inputFolderText(runtime.seams.platform(), *picked);
    try {
        storeInputFolder(runtime, key, *chosen);
    } catch (const std::exception& error) {
        reportRefusal(runtime.seams, texts::folderRefused, error);
        // Nothing was logged or announced as changed, and the page's path keeps the previous
        // folder.
        co_return;
    }
    logChange(runtime.logs, key, previous, *chosen);
    runtime.seams.toast().showText(texts::folderChanged);
    if (self) {
        self->*path = *chosen;
        self->redraw();
    }
}

QCoro::Task<> FolderSettingsPage::directoryLocalLogChoose_() {
    QPointer<FolderSettingsPage> self(this);
    Runtime& runtime = runtime_;
    const LogFiles& logs = runtime.logs;
    // folder() is asked only when there is one; without it the picker opens at the home folder and
    // the log says (none).
    const std::optional<QString> previous = logs.hasFolder() ? std::optional(logs.folder()) : std::nullopt;
    const std::optional<QString> chosen = co_await pickFolder(runtime.seams, startFolderOf(previous));
    if (!chosen) {
        co_return;
    }
    try {
        changeLocalLogFolder(runtime, *chosen);
        logChange(runtime.logs, localLogFolderKey, previous, *chosen);
        runtime.seams.toast().showText(texts::folderChanged);
    } catch (const std::exception& error) {
        reportRefusal(runtime.seams, texts::logFolderRefused, error);
    }
    // Runs after a refusal too: the field then shows the folder the log files report now,
    // whichever way the change ended.
    if (self) {
        self->redraw();
    }
}

}  // namespace nocturna
