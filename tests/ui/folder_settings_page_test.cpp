/*
 * Drives the folder settings page by clicking its change buttons and then compares the places a
 * choice reaches: the field, the preferences, the sync configuration file, the log files and the
 * toast. A fake picker takes the place of the folder dialog, so a test queues its answers before
 * it clicks. Rows 0 to 2 are the input folders, and row 3 is the folder of the program's own log
 * files, which follows other rules: it takes effect at once and stays out of the sync file. The
 * page reads the preferences when it is built, so stored folders have to be set before that.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <deque>
#include <functional>

#include "app/context/app_context.h"
#include "app/logs/failure_log.h"
#include "app/logs/log_files.h"
#include "app/pages/folder_settings_page.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

// Answers each request with the next prepared choice; no value cancels.
class FakeFolderPicker : public FolderPicker {
public:
    std::deque<std::optional<QString>> answers;
    QStringList confirmTexts;
    QStringList startFolders;

    // The body never suspends, so the answer is ready when the call returns, and the tests can
    // check the page right after a click without running the event loop. The requests are recorded
    // even when the answer is a cancel.
    QCoro::Task<std::optional<QString>> pickFolder(QString confirmText, QString startFolder) override {
        confirmTexts << confirmText;
        startFolders << startFolder;
        // Stays without a value when no answer is queued, so an unexpected request counts as
        // cancelled and does not block.
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
};

// One input folder: its row on the page, its label, the preference it is stored under and its name
// in the sync file. syncKey includes the quotation marks, so a search matches the whole JSON name
// and not a part of a longer one.
struct Row {
    int index;
    QString label;
    QString key;
    QString syncKey;
};

// The preference keys are spelled out here, while other tests use the constants. A constant whose
// value changes would lose the folders already stored, and the test that reads these keys then
// fails. Row 3 is missing because its folder does not go to the sync file.
const std::vector<Row> inputRows = {
    {0, QStringLiteral("StateInfo"), QStringLiteral("stateFolderKey"), QStringLiteral("\"stateFolder\"")},
    {1, QStringLiteral("AlarmInfo"), QStringLiteral("alarmFolderKey"), QStringLiteral("\"alarmFolder\"")},
    {2, QStringLiteral("日誌情報"), QStringLiteral("logFolderKey"), QStringLiteral("\"logFolder\"")},
};

class FolderSettingsPageTest : public UiTest {
protected:
    void SetUp() override {
        // The base class comes first: it creates the run that seams() belongs to.
        UiTest::SetUp();
        seams().setFolderPicker(picker);
    }
    // Windows rules, so that the sync configuration file is written.
    QString useWindowsProfile() {
        // Both settings are needed: with `windows` set but no USERPROFILE the sync file cannot be
        // written.
        platform->windows = true;
        platform->variables[QStringLiteral("USERPROFILE")] = home.path();
        return home.path() + QStringLiteral("/.sensorSyncConfig");
    }
    void press(FolderSettingsPage& view, int row) { QTest::mouseClick(view.changeButton(row), Qt::LeftButton); }

    std::shared_ptr<FakeFolderPicker> picker = std::make_shared<FakeFolderPicker>();
};

TEST_F(FolderSettingsPageTest, FreshInstallationShowsNoneAndTheLogFolder) {
    FolderSettingsPage view(runtime());
    view.resize(500, 350);
    const QStringList labels = {QStringLiteral("StateInfo"), QStringLiteral("AlarmInfo"), QStringLiteral("日誌情報"),
                                QStringLiteral("ログファイル")};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(view.field(row)->isReadOnly());
        EXPECT_EQ(view.changeButton(row)->text(), QStringLiteral("変更"));
    }
    QStringList shownLabels;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (labels.contains(label->text())) shownLabels << label->text();
    }
    // Comparing the lists checks the order of the labels too, and that each appears once.
    EXPECT_EQ(shownLabels, labels);
    EXPECT_EQ(view.field(0)->text(), QStringLiteral("なし"));
    EXPECT_EQ(view.field(1)->text(), QStringLiteral("なし"));
    EXPECT_EQ(view.field(2)->text(), QStringLiteral("なし"));
    // Nothing is stored for this row either; the page shows the folder the log files are using,
    // which SetUp chose.
    EXPECT_EQ(view.field(3)->text(), logFolder());
    EXPECT_EQ(view.backButton()->text(), QStringLiteral("戻る"));
}

TEST_F(FolderSettingsPageTest, StoredFoldersAreShownWhenThePageOpens) {
    context().prefs().setString(stateFolderKey, QStringLiteral("/data/state"));
    context().prefs().setString(logFolderKey, QStringLiteral("/data/logs"));
    FolderSettingsPage view(runtime());
    // Row 1 was left unset between two stored rows, which shows that each field reads its own key.
    EXPECT_EQ(view.field(0)->text(), QStringLiteral("/data/state"));
    EXPECT_EQ(view.field(1)->text(), QStringLiteral("なし"));
    EXPECT_EQ(view.field(2)->text(), QStringLiteral("/data/logs"));
}

TEST_F(FolderSettingsPageTest, AChosenInputFolderIsShownStoredAndWrittenToTheSyncFile) {
    const QString syncFile = useWindowsProfile();
    for (const Row& row : inputRows) {
        SCOPED_TRACE(row.label.toStdString());
        const QString chosen = QStringLiteral("C:\\sensor\\") + row.label;
        picker->answers = {chosen};
        FolderSettingsPage view(runtime());
        press(view, row.index);
        EXPECT_EQ(view.field(row.index)->text(), chosen);
        EXPECT_EQ(context().prefs().getString(row.key), chosen);
        const QString written = readText(syncFile);
        // JSON doubles each backslash, and so does the C++ literal. For row 0 the file has to
        // contain "stateFolder":"C:\\sensor\\StateInfo" for the folder C:\sensor\StateInfo.
        EXPECT_TRUE(written.contains(row.syncKey + QStringLiteral(":\"C:\\\\sensor\\\\") + row.label + '"'))
            << written.toStdString();
    }
    // One picker serves all three pages, so its list holds one text for each click.
    EXPECT_EQ(picker->confirmTexts, QStringList(3, QStringLiteral("フォルダを変更")));
}

TEST_F(FolderSettingsPageTest, ACancelledChoiceChangesAndWritesNothing) {
    const QString syncFile = useWindowsProfile();
    FolderSettingsPage view(runtime());
    const QString logFolderBefore = logs().folder();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        picker->answers = {std::nullopt};
        press(view, row);
    }
    // Proves that each click reached the picker; without this the checks below would also pass if
    // the buttons did nothing.
    EXPECT_EQ(picker->confirmTexts.size(), 4);
    for (const QString& key : {stateFolderKey, alarmFolderKey, logFolderKey, localLogFolderKey}) {
        // The key has to be absent, not merely empty: a cancel must not write a value.
        EXPECT_FALSE(context().prefs().getString(key).has_value()) << key.toStdString();
    }
    EXPECT_EQ(view.field(0)->text(), QStringLiteral("なし"));
    EXPECT_EQ(view.field(3)->text(), logFolderBefore);
    EXPECT_EQ(logs().folder(), logFolderBefore);
    EXPECT_FALSE(QFile::exists(syncFile));
}

TEST_F(FolderSettingsPageTest, ANewLogFileFolderIsCreatedAndReceivesTheFollowingEntries) {
    // The folder does not exist yet, but its parent does. That is enough for the page to create
    // it, unlike a path whose parents are missing too.
    const QString newFolder = path(QStringLiteral("newLogs"));
    picker->answers = {newFolder};
    FolderSettingsPage view(runtime());
    press(view, 3);
    EXPECT_TRUE(QDir(newFolder).exists());
    EXPECT_EQ(logs().folder(), newFolder);
    EXPECT_EQ(context().prefs().getString(localLogFolderKey), newFolder);
    EXPECT_EQ(view.field(3)->text(), newFolder);
    // Read from the new folder, because todayLog() looks in the fixture's "logs". The entry about
    // the change is thus itself written after the switch.
    const QString dayFile = newFolder + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + ".log";
    EXPECT_TRUE(readText(dayFile).contains(QStringLiteral("localLogsFolderPath -> ") + newFolder));
}

TEST_F(FolderSettingsPageTest, ANewLogFileFolderLeavesTheSyncFileAlone) {
    // With the profile set the sync file could be written, so its absence below is the page's
    // decision and not a failed write.
    const QString syncFile = useWindowsProfile();
    picker->answers = {path(QStringLiteral("otherLogs"))};
    FolderSettingsPage view(runtime());
    press(view, 3);
    EXPECT_EQ(context().prefs().getString(localLogFolderKey), path(QStringLiteral("otherLogs")));
    EXPECT_FALSE(QFile::exists(syncFile));
}

TEST_F(FolderSettingsPageTest, ALogFileFolderThatCannotBePreparedIsNotKept) {
    const QString previous = logs().folder();
    // Neither "gone" nor "parent" exists, so more than the last folder would have to be created,
    // and the page refuses that.
    picker->answers = {path(QStringLiteral("gone/parent/logs"))};
    FolderSettingsPage view(runtime());
    press(view, 3);
    EXPECT_EQ(logs().folder(), previous);
    EXPECT_FALSE(context().prefs().getString(localLogFolderKey).has_value());
    EXPECT_EQ(view.field(3)->text(), previous);
}

// The user hears of a refused folder; why it was refused goes to the error
// log of the folder still in use.
TEST_F(FolderSettingsPageTest, ARefusedFolderIsToldAndItsReasonLogged) {
    installFailureLog();
    const struct {
        const char* name;
        int row;
        QString chosen;
        QString notice;
        std::function<void()> arrange;
    } cases[] = {
        {"log file folder without a parent", 3, path(QStringLiteral("gone/parent/logs")),
         QStringLiteral("ログフォルダを変更できませんでした。"), [] {}},
        {"input folder in a store that cannot be written", 0, QStringLiteral("/data/state"),
         QStringLiteral("フォルダを変更できませんでした。"),
         [this] {
             // A plain file stands where the folder of the preferences would have to be, so the
             // store cannot be written whatever rights the user running the tests has.
             writeFile(QStringLiteral("blocker"), "not a folder");
             context().setPrefs(Preferences::openFile(path(QStringLiteral("blocker/prefs.ini"))));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs before the page is built, so the page works with the exchanged preferences from the
        // start.
        c.arrange();
        toast->texts.clear();
        picker->answers = {c.chosen};
        FolderSettingsPage view(runtime());
        const QString shownBefore = view.field(c.row)->text();
        press(view, c.row);
        EXPECT_EQ(toast->textList(), QStringList{c.notice});
        EXPECT_EQ(view.field(c.row)->text(), shownBefore);
        EXPECT_TRUE(todayLog(QStringLiteral("-error")).contains(QStringLiteral("APPLICATION_ERROR")));
        // The error log keeps the entry of the case before, so the chosen path is what ties the
        // reason to this case.
        EXPECT_TRUE(todayLog(QStringLiteral("-error")).contains(c.chosen + QStringLiteral(" was not")))
            << todayLog(QStringLiteral("-error")).toStdString();
    }
    // The message handler belongs to the whole process; null brings back Qt's own, so later tests
    // do not log through this run.
    qInstallMessageHandler(nullptr);
}

TEST_F(FolderSettingsPageTest, AFailingSyncFileStillStoresAndShowsTheFolder) {
    platform->windows = true;  // and no USERPROFILE: the sync file cannot be written
    picker->answers = {QStringLiteral("C:\\state")};
    FolderSettingsPage view(runtime());
    press(view, 0);
    // The preference and the field do not depend on the sync file: its failure does not undo the
    // choice.
    EXPECT_EQ(context().prefs().getString(stateFolderKey), QStringLiteral("C:\\state"));
    EXPECT_EQ(view.field(0)->text(), QStringLiteral("C:\\state"));
}

TEST_F(FolderSettingsPageTest, ThePickerOpensAtTheRowsFolderElseAtHome) {
    context().prefs().setString(stateFolderKey, QStringLiteral("/data/state"));
    FolderSettingsPage view(runtime());
    for (int row = 0; row < 4; ++row) {
        picker->answers = {std::nullopt};
        press(view, row);
    }
    // Rows 1 and 2 have no stored folder and start at home. Row 3 has none either, but starts at
    // the log folder in use.
    EXPECT_EQ(picker->startFolders,
              QStringList({QStringLiteral("/data/state"), QDir::homePath(), QDir::homePath(), logFolder()}));

    // The first click stores the folder and the second is cancelled; the second request shows that
    // the picker starts from the new choice without the page being reopened.
    picker->answers = {QStringLiteral("/data/alarm"), std::nullopt};
    press(view, 1);
    press(view, 1);
    EXPECT_EQ(picker->startFolders.constLast(), QStringLiteral("/data/alarm"));
}

// The dialog answers with "/" on every system; under Windows the folder is
// kept and shown as the user types it there, like one from the command line.
TEST_F(FolderSettingsPageTest, UnderWindowsFoldersAreStoredAndShownWithBackslashes) {
    platform->windows = true;
    context().prefs().setString(logFolderKey, QStringLiteral("D:/old/logs"));
    context().prefs().setString(alarmFolderKey, QStringLiteral("D:\\alarm"));
    picker->answers = {QStringLiteral("D:/data/x")};
    FolderSettingsPage view(runtime());
    press(view, 0);
    EXPECT_EQ(context().prefs().getString(stateFolderKey), QStringLiteral("D:\\data\\x"));
    EXPECT_EQ(view.field(0)->text(), QStringLiteral("D:\\data\\x"));
    EXPECT_EQ(view.field(1)->text(), QStringLiteral("D:\\alarm"));
    // The stored value has forward slashes and is converted for display; row 1, already written
    // with backslashes, is shown unchanged.
    EXPECT_EQ(view.field(2)->text(), QStringLiteral("D:\\old\\logs"));
}

TEST_F(FolderSettingsPageTest, EveryChangeIsConfirmedAndLoggedWithTheFolderItReplaced) {
    context().prefs().setString(stateFolderKey, QStringLiteral("/data/old-state"));
    const QString previousLogFolder = logFolder();
    const QString newLogFolder = path(QStringLiteral("newLogs"));
    const struct {
        int row;
        QString chosen;
        QString logLine;
    } cases[] = {
        {0, QStringLiteral("/data/new-state"),
         QStringLiteral("stateFolderKey changed: /data/old-state -> /data/new-state")},
        {1, QStringLiteral("/data/alarm"), QStringLiteral("alarmFolderKey changed: (none) -> /data/alarm")},
        {3, newLogFolder, QStringLiteral("localLogFolderKey changed: ") + previousLogFolder + " -> " + newLogFolder},
    };
    // One page serves all the cases, so each change is made on a page that has already handled the
    // ones before it.
    FolderSettingsPage view(runtime());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        toast->texts.clear();
        picker->answers = {c.chosen};
        press(view, c.row);
        EXPECT_EQ(toast->textList(), QStringList{QStringLiteral("フォルダを変更しました。")});
        // The folder is asked for after the click: for row 3 it is the new one, for the rows
        // before it still the old one.
        const QString dayLog =
            readText(logs().folder() + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + ".log");
        // Exactly one line, so a change that is logged twice fails as well. A row that had no
        // folder is logged as "(none)".
        EXPECT_EQ(dayLog.count(c.logLine), 1) << dayLog.toStdString();
        EXPECT_TRUE(dayLog.contains(QStringLiteral("CONFIGURATION_INFO")));
    }
}

TEST_F(FolderSettingsPageTest, ChoicesSurviveBackAndShowWhenThePageOpensAgain) {
    openMainPage();
    window->openFolderSettings();
    auto* settings = qobject_cast<FolderSettingsPage*>(window->pages()->currentWidget());
    ASSERT_NE(settings, nullptr);
    picker->answers = {QStringLiteral("/data/alarm")};
    press(*settings, 1);
    saveShot(*window, QStringLiteral("settings_page"));
    QTest::mouseClick(settings->backButton(), Qt::LeftButton);
    // Back leads to the main page object the fixture opened, not to a newly built one.
    EXPECT_EQ(window->pages()->currentWidget(), page);

    window->openFolderSettings();
    // Fetched again, because the pointer from before may no longer be valid once the user has gone
    // back.
    auto* reopened = qobject_cast<FolderSettingsPage*>(window->pages()->currentWidget());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->field(1)->text(), QStringLiteral("/data/alarm"));
}

}  // namespace
}  // namespace nocturna::testing
