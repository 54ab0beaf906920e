/*
 * Checks the Japanese explanation a user gets when the start-up fails. The fixture runs the real
 * start-up sequence and hands whatever it throws to `startupFailureExplanation`, so the error
 * types and their wording are tested together. One test skips the sequence and passes in a plain
 * exception to see the general sentence.
 */
#include "app/startup/startup_error.h"
#include "app/context/app_context.h"
#include "app/notices/user_texts.h"
#include "app/startup/startup_sequence.h"
#include "tests/support/temp_home.h"

namespace nocturna::testing {
namespace {

class StartupExplanation : public TempHome {
protected:
    // Forgets what an earlier start-up set, the configuration path included.
    void afresh() { restart(); }
    // Runs the start-up sequence; the explanation the user is shown, or ""
    // when it started.
    QString startUpExplanation() {
        try {
            runStartup(runtime());
            return QString();
        } catch (const std::exception& error) {
            // Passed on by reference, so the exception keeps its actual type and the explanation
            // can tell the kinds of error apart.
            return startupFailureExplanation(error);
        }
    }
};

TEST_F(StartupExplanation, NamesTheReasonTheFileAndTheKeyInJapanese) {
    const QString file = path(QStringLiteral("config.json"));
    // Explanations are compared whole, line breaks included. Byte positions count from 1: in the
    // text that is not JSON, the "b" of "broken" is the 31st byte, the first that cannot belong
    // there.
    const struct {
        const char* name;
        std::optional<QByteArray> json;
        QString explanation;
    } cases[] = {
        {"missing file", std::nullopt, "設定ファイルが見つかりません。\nファイル: " + file},
        {"not JSON", QByteArray(R"({"id":"u","pw":"s3cret-pass", broken)"),
         "設定ファイルの書式が正しくありません（31 バイト目）。\nファイル: " + file},
        {"not an object", QByteArray(R"(["pw"])"),
         "設定ファイルの書式が正しくありません（JSON のオブジェクトではありません）。\nファイル: " + file},
        {"wrong type", QByteArray(R"({"pw":"s3cret-pass","toSleepThreshold":3.0})"),
         "設定ファイルの値の種類が正しくありません。\nファイル: " + file + "\nキー: toSleepThreshold"},
        {"required key missing", QByteArray(R"({"logsIsAutoScanning":true,"stateInfoIsAutoScanning":false})"),
         "設定ファイルに必要な値がありません。\nファイル: " + file + "\nキー: logsAutoScanningMinute"},
        {"period below a minute",
         QByteArray(R"({"logsIsAutoScanning":false,"stateInfoIsAutoScanning":true,"stateInfoAutoScanningMinute":0})"),
         "設定ファイルの値が範囲外です（1 以上）。\nファイル: " + file + "\nキー: stateInfoAutoScanningMinute"},
        {"usable", fullConfigJson(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        afresh();
        // Each case starts without a file, so none depends on what the case before it wrote.
        QFile::remove(file);
        if (c.json) {
            writeConfig(*c.json);
        } else {
            // The restart dropped the path and nothing is written here, so it has to be set by
            // hand for the missing file to be named.
            context().setConfigPath(file);
        }
        const QString explanation = startUpExplanation();
        EXPECT_EQ(explanation, c.explanation) << explanation.toStdString();
        EXPECT_FALSE(explanation.contains("s3cret-pass"));
    }
}

TEST_F(StartupExplanation, AStoredLogFolderThatCannotBeMadeIsNamed) {
    writeConfig(fullConfigJson());
    // The parent folder "gone" is not there either, which is what makes creating the log folder
    // fail.
    const QString gone = path(QStringLiteral("gone/logs"));
    context().prefs().setString(localLogFolderKey, gone);
    // The sequence reopens the store from the same file, so the folder stays stored.
    EXPECT_EQ(startUpExplanation(), "ログフォルダを作成できません。\nフォルダ: " + gone);
}

TEST(StartupFailureExplanation, OtherErrorsKeepTheirOwnTextAfterAGeneralSentence) {
    // An exception that is not one of the start-up's own kinds has its message shown unchanged on
    // the second line.
    EXPECT_EQ(startupFailureExplanation(std::runtime_error("the base URL must end with \"/\"")),
              QStringLiteral("予期しないエラーが発生しました。\nthe base URL must end with \"/\""));
}

}  // namespace
}  // namespace nocturna::testing
