/*
 * Feeds a wrongly typed setting to the start-up and compares the resulting failure box, and the
 * box for a second start, with their exact Japanese texts, reading their properties without
 * running them as dialogs.
 */
#include <QMessageBox>

#include "app/startup/startup_sequence.h"
#include "app/window/notice_box.h"
#include "tests/ui/ui_fixture.h"

namespace nocturna::testing {
namespace {

using StartupNotice = UiTest;

TEST_F(StartupNotice, TheFailureBoxExplainsInJapaneseUnderTheWindowsTitle) {
    writeConfig(R"({"logsIsAutoScanning":"yes"})");
    try {
        runStartup(runtime());
        // FAIL() returns from the test, so reaching it also skips the checks on the second box.
        FAIL() << "the start-up accepted a text where true or false belongs";
    } catch (const std::exception& error) {
        // The exception was caught by reference, so its concrete type is still there for
        // startupFailureBox().
        const std::unique_ptr<QMessageBox> box = startupFailureBox(error);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("ヴェルモラクラウドサービス NemuriScan連携ソフトウェア"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->text(), QStringLiteral("起動できませんでした。"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("設定ファイルの値の種類が正しくありません。\nファイル: ") +
                                              path(QStringLiteral("config.json")) +
                                              QStringLiteral("\nキー: logsIsAutoScanning"));
    }
    const std::unique_ptr<QMessageBox> running = alreadyRunningBox();
    EXPECT_EQ(running->windowTitle(), QStringLiteral("ヴェルモラクラウドサービス NemuriScan連携ソフトウェア"));
    EXPECT_EQ(running->text(), QStringLiteral("このプログラムは既に起動しています。"));
}

}  // namespace
}  // namespace nocturna::testing
