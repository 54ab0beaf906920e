/*
 * Follows the status text under the sync button, which has one part for the alarms and logs pass
 * and one for the state info pass. Tests record outcomes through outcomes() and read the label,
 * checking its wording and that it fits the page. Outcomes are kept in the database, so restart(),
 * openDatabase() and openMainPage(), in that order, show them again, marked as from an earlier run
 * until a new outcome replaces them.
 */
#include <QPushButton>
#include <QTest>

#include "app/notices/user_texts.h"
#include "app/outcome/sync_outcome.h"
#include "app/outcome/sync_outcomes.h"
#include "app/pages/sync_button_panel.h"
#include "app/widgets/sync_status_line.h"
#include "tests/support/sync_outcome_at.h"
#include "tests/support/wait_until.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

using Kind = SyncFailure::Kind;

class SyncStatusLineTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        openDatabase();
        // The answer must be queued before openMainPage(): with the queue empty a login is
        // refused, and a refused login brings up the token dialog.
        recorded->loginOutcomes = {LoginEnding::Kind::loggedIn};
    }
    // Looks the label up by type in the current page, so it needs openMainPage() first and gives
    // null when the page has none.
    SyncStatusLine* statusLine() const { return page->findChild<SyncStatusLine*>(); }

    // Base time for the expected texts: -300 s gives 09:35, +600 s gives 09:50 and +660 s gives
    // 09:51.
    const QDateTime morning = QDateTime(QDate(2024, 3, 5), QTime(9, 40, 0));
};

TEST_F(SyncStatusLineTest, UnderTheSyncButtonItFollowsEachOutcome) {
    openMainPage();
    SyncStatusLine* line = statusLine();
    ASSERT_NE(line, nullptr);
    const QPushButton* button = page->syncView()->button();
    // Both points are mapped into the page's coordinates, so the top of the line can be compared
    // with the bottom of the button.
    EXPECT_GE(line->mapTo(page, QPoint()).y(), button->mapTo(page, QPoint(0, button->height())).y());
    EXPECT_TRUE(page->rect().contains(QRect(line->mapTo(page, QPoint()), line->size())));
    EXPECT_EQ(line->text(), QStringLiteral("アラーム・日誌 未実行\nセンサー状態 未実行"));

    outcomes().record(SyncPass::alarmsAndLogs, outcomeAt(morning, std::nullopt, 2, 6));
    outcomes().record(SyncPass::stateInfo, outcomeAt(morning.addSecs(-300), std::nullopt));
    EXPECT_EQ(line->text(), QStringLiteral("アラーム・日誌 3/5 09:40 成功（アラーム 2件・日誌 6件を送信）\n"
                                           "センサー状態 3/5 09:35 成功"));
    // Both lines are drawn whole.
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    saveShot(*window, QStringLiteral("main_page_status_delivered"));

    // A failed pass still reports what it delivered: one alarm here, and the omitted log count
    // reads as 0.
    outcomes().record(SyncPass::alarmsAndLogs, outcomeAt(morning.addSecs(600), SyncFailure{Kind::serverError, 500}, 1));
    outcomes().record(SyncPass::stateInfo, outcomeAt(morning.addSecs(660), SyncFailure{Kind::noConnection}));
    EXPECT_EQ(line->text(),
              QStringLiteral("アラーム・日誌 3/5 09:50 失敗: サーバーエラー 500（アラーム 1件・日誌 0件を送信）\n"
                             "センサー状態 3/5 09:51 失敗: 接続できません"));
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    saveShot(*window, QStringLiteral("main_page_status_failed"));

    // A December failure after a big backlog wraps; every line is still drawn
    // whole, under the button and inside the page.
    outcomes().record(SyncPass::alarmsAndLogs, outcomeAt(QDateTime(QDate(2024, 12, 16), QTime(19, 50)),
                                                         SyncFailure{Kind::serverError, 503}, 12000, 15000));
    outcomes().record(SyncPass::stateInfo,
                      outcomeAt(QDateTime(QDate(2024, 12, 16), QTime(19, 55)), SyncFailure{Kind::recordUnusable}));
    // The page lays the longer text out when its events run.
    ASSERT_EVENTUALLY(line->height() >= line->heightForWidth(line->width()), 5000);
    const QString shown = line->text();
    // The text is now broken before the bracket; taking the line breaks out again must give the
    // unbroken wording, so nothing was lost.
    EXPECT_TRUE(shown.contains(QStringLiteral("503\n（アラーム 12000件"))) << shown.toStdString();
    EXPECT_EQ(
        QString(shown).remove(QChar('\n')),
        QStringLiteral("アラーム・日誌 12/16 19:50 失敗: サーバーエラー 503（アラーム 12000件・日誌 15000件を送信）"
                       "センサー状態 12/16 19:55 失敗: 送信記録を使えません"));
    // No line may be wider than the label's content area, or it would not be drawn whole as it
    // stands.
    for (const QString& shownLine : shown.split(QChar('\n'))) {
        EXPECT_LE(line->fontMetrics().horizontalAdvance(shownLine), line->contentsRect().width());
    }
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    EXPECT_GE(line->mapTo(page, QPoint()).y(), button->mapTo(page, QPoint(0, button->height())).y());
    EXPECT_TRUE(page->rect().contains(QRect(line->mapTo(page, QPoint()), line->size())));
    saveShot(*window, QStringLiteral("main_page_status_wrapped"));
}

TEST_F(SyncStatusLineTest, AfterARestartTheStoredOutcomesAreShown) {
    outcomes().record(SyncPass::stateInfo, outcomeAt(morning, SyncFailure{Kind::folderMissing}));
    // Only the state pass was recorded, so after the restart it alone carries the earlier-run mark
    // and the other line still reads as not yet run.
    restart();
    openDatabase();  // a new connection on the same file, as after a restart
    openMainPage();
    ASSERT_NE(statusLine(), nullptr);
    EXPECT_EQ(
        statusLine()->text(),
        QStringLiteral("アラーム・日誌 未実行\nセンサー状態 前回起動時 3/5 09:40 失敗: フォルダが見つかりません"));
}

TEST_F(SyncStatusLineTest, AnEarlierRunsFailureIsMarkedUntilAPassOfThisRunEnds) {
    outcomes().record(SyncPass::alarmsAndLogs, outcomeAt(morning, SyncFailure{Kind::loginFailed}));
    restart();
    openDatabase();  // a restart
    openMainPage();
    ASSERT_NE(statusLine(), nullptr);
    EXPECT_TRUE(
        statusLine()->text().startsWith(QStringLiteral("アラーム・日誌 前回起動時 3/5 09:40 失敗: ログイン失敗")))
        << statusLine()->text().toStdString();
    saveShot(*window, QStringLiteral("main_page_status_earlier_run"));
    // The text is compared from its start, so a mark left between the name and the date would fail
    // the check; +60 s gives 09:41.
    outcomes().record(SyncPass::alarmsAndLogs, outcomeAt(morning.addSecs(60), std::nullopt, 1, 2));
    EXPECT_TRUE(statusLine()->text().startsWith(QStringLiteral("アラーム・日誌 3/5 09:41 成功")));
}

TEST_F(SyncStatusLineTest, AMissingFileOrAnUnsetFolderIsNamed) {
    openMainPage();
    ASSERT_NE(statusLine(), nullptr);
    const struct {
        // Failure recorded for the alarms and logs pass; the state pass fails alike in both
        // rounds.
        SyncFailure cycle;
        int alarmsSent;
        QString shot;
    } cases[] = {
        {SyncFailure{.kind = Kind::fileMissing, .folder = SyncFailure::Folder::alarm}, 0,
         "main_page_status_alarm_file_missing"},
        {SyncFailure{.kind = Kind::folderNotSet, .folder = SyncFailure::Folder::sleepLog}, 3,
         "main_page_status_sleep_log_folder_unset"},
    };
    for (const auto& c : cases) {
        outcomes().record(SyncPass::alarmsAndLogs, outcomeAt(morning, c.cycle, c.alarmsSent));
        outcomes().record(SyncPass::stateInfo, outcomeAt(morning, SyncFailure{.kind = Kind::fileMissing,
                                                                              .folder = SyncFailure::Folder::state}));
        // The label may break the reason across lines, so breaks are removed before searching. The
        // expected reason comes from syncFailureReason(), while the state line is held to fixed
        // wording.
        ASSERT_EVENTUALLY(QString(statusLine()->text()).remove(QChar('\n')).contains(syncFailureReason(c.cycle)), 5000);
        const QString shown = QString(statusLine()->text()).remove(QChar('\n'));
        EXPECT_TRUE(shown.contains(syncFailureReason(c.cycle))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("状態ファイルがありません（StateInfoフォルダ）")));
        EXPECT_GE(statusLine()->height(), statusLine()->heightForWidth(statusLine()->width()));
        saveShot(*window, c.shot);
    }
}

}  // namespace
}  // namespace nocturna::testing
