#include "app/outcome/sync_outcome.h"
#include "app/cloud/cloud_api.h"
#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/documents/folder_not_found.h"
#include "app/http/http_exchange.h"
#include "app/notices/user_texts.h"
#include "app/outcome/sync_outcome_table.h"
#include "app/outcome/sync_outcomes.h"
#include "app/scan/scan_cycle.h"
#include "app/scan/state_pass.h"
#include "app/startup/scan_timers.h"
#include "sim/sample_data/sample_data.h"
#include "tests/support/cloud_home.h"
#include "tests/support/sync_outcome_at.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <map>

namespace nocturna {

// Readable failures in the test output.
void PrintTo(const SyncFailure& failure, std::ostream* out) {
    *out << syncFailureReason(failure).toStdString() << " (" << failure.status << ')';
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of SyncOutcome and not move into testing. The text leaves out afterRetries: two outcomes that
// differ in that flag alone print alike.
void PrintTo(const SyncOutcome& outcome, std::ostream* out) {
    *out << outcome.finishedAt.toString(Qt::ISODateWithMs).toStdString() << ' '
         << (outcome.failure ? syncFailureReason(*outcome.failure).toStdString() : "delivered") << ", "
         << outcome.alarmsSent << " alarms, " << outcome.nightsSent << " nights";
}

namespace testing {
namespace {

using Kind = SyncFailure::Kind;
using Folder = SyncFailure::Folder;

// Gives each test a temporary home with an open database. Calling restart() and then
// openDatabase() stands for a new start of the program on the same file, so what is still there
// afterwards came from the disk.
class SyncOutcomeStore : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        openDatabase();
    }
    // Maps each table's name to its CREATE statement as SQLite keeps it. A column added to a table
    // changes that text, so comparing two of these maps shows altered tables as well as new ones.
    std::map<std::string, std::string> schema() {
        std::map<std::string, std::string> tables;
        SQLite::Statement list(context().database(), "SELECT name, sql FROM sqlite_master WHERE type = 'table'");
        while (list.executeStep()) {
            tables[list.getColumn(0).getString()] = list.getColumn(1).getString();
        }
        return tables;
    }

    // The 250 ms are there to be lost: a store that kept whole seconds would fail the comparisons.
    // The hand-written rows below spell the same moment as 2024-03-05T10:15:00.250.
    const QDateTime morning = QDateTime(QDate(2024, 3, 5), QTime(10, 15, 0, 250));
};

TEST_F(SyncOutcomeStore, TheLastOutcomeOfEachPassSurvivesARestart) {
    // This outcome must be replaced as a whole by the later one. If fields were merged, the 500 or
    // the 2 alarms would show up in the final comparison, which expects no failure, 1 alarm and 3
    // nights.
    outcomes().record(SyncPass::alarmsAndLogs, outcomeAt(morning, SyncFailure{Kind::serverError, 500}, 2, 0));
    const SyncOutcome later = outcomeAt(morning.addSecs(300), std::nullopt, 1, 3);
    outcomes().record(SyncPass::alarmsAndLogs, later);
    const SyncOutcome statePass = outcomeAt(morning.addSecs(60), SyncFailure{Kind::folderMissing});
    outcomes().record(SyncPass::stateInfo, statePass);

    restart();
    openDatabase();  // a new connection on the same file, as after a restart
    EXPECT_EQ(outcomes().last(SyncPass::alarmsAndLogs), later);
    EXPECT_EQ(outcomes().last(SyncPass::stateInfo), statePass);
}

TEST_F(SyncOutcomeStore, EveryKindOfFailureIsReadBackAsItWasKept) {
    // Walks the enum by its integer values, so noConnection has to stay its first member and other
    // its last, without gaps between them. A kind placed outside that range would go untested.
    for (int kind = int(Kind::noConnection); kind <= int(Kind::other); ++kind) {
        // The status 500 goes with each kind, also those that have no HTTP reply, so the number
        // must be stored whatever the kind is.
        const SyncOutcome kept = outcomeAt(morning, SyncFailure{Kind(kind), 500});
        // Uses the storage functions directly. The SyncOutcomes object also remembers this run's
        // outcomes by itself, and could answer correctly even if the table held something else.
        ASSERT_TRUE(storeSyncOutcome(context().database(), SyncPass::stateInfo, kept));
        EXPECT_EQ(storedSyncOutcome(context().database(), SyncPass::stateInfo), kept);
    }
}

TEST_F(SyncOutcomeStore, ItsTableHasAVersionOfItsOwnAndLeavesTheRecordTablesAlone) {
    // The tables of sent keys, of kept sensor parameters and the journal of
    // the sleep-log files.
    const std::map<std::string, std::string> before = schema();
    // Opening the database makes five tables and none for outcomes. Those two, SyncOutcome and
    // SyncOutcomeSchema, come with the first record() and bring the count to seven.
    ASSERT_EQ(before.size(), 5u);
    outcomes().record(SyncPass::stateInfo, outcomeAt(morning, std::nullopt));
    outcomes().record(SyncPass::alarmsAndLogs, outcomeAt(morning, std::nullopt));

    std::map<std::string, std::string> after = schema();
    EXPECT_EQ(after.size(), 7u);
    for (const auto& [table, sql] : before) {
        EXPECT_EQ(after[table], sql) << table;
    }
    SQLite::Statement versions(context().database(), "SELECT version FROM SyncOutcomeSchema");
    std::vector<int> found;
    while (versions.executeStep()) {
        found.push_back(versions.getColumn(0).getInt());
    }
    // Comparing with a vector of one element also checks that the second record() above added no
    // second version row.
    EXPECT_EQ(found, std::vector<int>{syncOutcomeSchemaVersion});
}

TEST_F(SyncOutcomeStore, ATableOfAnotherVersionIsNeitherReadNorWritten) {
    SQLite::Database& database = context().database();
    database.exec("CREATE TABLE SyncOutcomeSchema (version INTEGER NOT NULL)");
    // One more than the current version stands for a table written by a newer program, whose
    // layout this one cannot know.
    database.exec("INSERT INTO SyncOutcomeSchema (version) VALUES (" + std::to_string(syncOutcomeSchemaVersion + 1) +
                  ")");
    database.exec(
        "CREATE TABLE SyncOutcome (pass TEXT PRIMARY KEY, finishedAt TEXT NOT NULL, failure TEXT, "
        "status INTEGER NOT NULL, alarmsSent INTEGER NOT NULL, nightsSent INTEGER NOT NULL)");
    // The date in 2030 differs from all other times used here, so the row can be recognised at the
    // end as the untouched original.
    database.exec("INSERT INTO SyncOutcome VALUES ('stateInfo', '2030-01-01T00:00:00.000', NULL, 0, 0, 0)");

    EXPECT_EQ(outcomes().last(SyncPass::stateInfo), std::nullopt);
    const SyncOutcome failed = outcomeAt(morning, SyncFailure{Kind::noConnection});
    // Recording must still work for the running program although the table is off limits. The
    // outcome lives in memory, which is why the next check finds it and the one after the restart
    // does not.
    outcomes().record(SyncPass::stateInfo, failed);
    EXPECT_EQ(outcomes().last(SyncPass::stateInfo), failed);  // this run's

    restart();
    openDatabase();
    EXPECT_EQ(outcomes().last(SyncPass::stateInfo), std::nullopt);
    SQLite::Statement stored(context().database(), "SELECT finishedAt FROM SyncOutcome");
    ASSERT_TRUE(stored.executeStep());
    EXPECT_EQ(stored.getColumn(0).getString(), "2030-01-01T00:00:00.000");
    // A second row would mean that the failed outcome had been written after all.
    EXPECT_FALSE(stored.executeStep());
}

TEST_F(SyncOutcomeStore, AFirstLayoutTableReadsBackWithoutAFolderAndTakesOneWhenWritten) {
    SQLite::Database& database = context().database();
    database.exec("CREATE TABLE SyncOutcomeSchema (version INTEGER NOT NULL)");
    // Version 1 is the layout without a folder column. Unlike an unknown version, it must be both
    // readable and writable.
    database.exec("INSERT INTO SyncOutcomeSchema (version) VALUES (1)");
    database.exec(
        "CREATE TABLE SyncOutcome (pass TEXT PRIMARY KEY, finishedAt TEXT NOT NULL, failure TEXT, "
        "status INTEGER NOT NULL, alarmsSent INTEGER NOT NULL, nightsSent INTEGER NOT NULL)");
    // The values follow the column order: pass, finishedAt, failure, status, alarmsSent,
    // nightsSent. The second row therefore reads as a success with 2 alarms and 3 nights, and its
    // NULL failure must come back as no failure.
    database.exec("INSERT INTO SyncOutcome VALUES ('stateInfo', '2024-03-05T10:15:00.250', 'folderMissing', 0, 0, 0)");
    database.exec("INSERT INTO SyncOutcome VALUES ('alarmsAndLogs', '2024-03-05T10:15:00.250', NULL, 0, 2, 3)");

    // Reading comes before the first write, while the table still lacks the folder column, so the
    // reader itself has to cope with the old layout.
    EXPECT_EQ(storedSyncOutcome(database, SyncPass::stateInfo), outcomeAt(morning, SyncFailure{Kind::folderMissing}));
    const SyncOutcome named = outcomeAt(morning, SyncFailure{.kind = Kind::fileMissing, .folder = Folder::state});
    ASSERT_TRUE(storeSyncOutcome(database, SyncPass::stateInfo, named));
    EXPECT_EQ(storedSyncOutcome(database, SyncPass::stateInfo), named);
    // Storing the state pass changed the table's layout. The other pass's row was not rewritten by
    // that call and has to come through with its counts intact.
    EXPECT_EQ(storedSyncOutcome(database, SyncPass::alarmsAndLogs), outcomeAt(morning, std::nullopt, 2, 3));
}

TEST_F(SyncOutcomeStore, OnlyTheStoredOutcomeIsAnEarlierRunsUntilAPassOfThisRunEnds) {
    outcomes().record(SyncPass::alarmsAndLogs, outcomeAt(morning, SyncFailure{Kind::loginFailed}));
    outcomes().record(SyncPass::stateInfo, outcomeAt(morning, SyncFailure{Kind::loginFailed}));
    // An outcome recorded in this run is not an earlier run's, even though it is also stored.
    EXPECT_FALSE(outcomes().fromEarlierRun(SyncPass::alarmsAndLogs));
    restart();
    openDatabase();  // a restart
    EXPECT_TRUE(outcomes().fromEarlierRun(SyncPass::alarmsAndLogs));
    EXPECT_TRUE(outcomes().fromEarlierRun(SyncPass::stateInfo));
    // Recording one pass clears the mark for that pass alone; the alarm and log outcome still
    // dates from before the restart.
    outcomes().record(SyncPass::stateInfo, outcomeAt(morning.addSecs(60), std::nullopt));
    EXPECT_TRUE(outcomes().fromEarlierRun(SyncPass::alarmsAndLogs));
    EXPECT_FALSE(outcomes().fromEarlierRun(SyncPass::stateInfo));
}

TEST_F(SyncOutcomeStore, WithoutADatabaseTheOutcomeIsKeptForThisRunAndAnnounced) {
    // Takes the database away and leaves a reason in its place, the state of a program that could
    // not open its record.
    context().setDatabase(nullptr, QStringLiteral("locked by another program"));
    int announced = 0;
    QObject receiver;
    // Sender and receiver live in the same thread, so the signal runs the lambda directly inside
    // record(). That is why the count can be checked at once, without an event loop.
    QObject::connect(&outcomes(), &SyncOutcomes::recorded, &receiver, [&announced] { ++announced; });
    const SyncOutcome outcome = outcomeAt(morning, std::nullopt, 4, 5);
    outcomes().record(SyncPass::alarmsAndLogs, outcome);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(outcomes().last(SyncPass::alarmsAndLogs), outcome);
    EXPECT_EQ(outcomes().last(SyncPass::stateInfo), std::nullopt);
}

TEST(SyncFailureReason, SaysWhatFailedInShortJapaneseWithoutTheServersWords) {
    // Builds an HTTP failure with made-up secrets in the request parameters, the message and the
    // reply body. The loop below can then prove that none of them reaches the text shown to the
    // user.
    const auto failure = [](const char* path, std::optional<int> status, bool socketError) {
        HttpFailure made;
        made.request.path = QString::fromLatin1(path);
        made.request.paramsText = QStringLiteral(R"({"pw":"s3cret-pass"})");
        made.message = QStringLiteral("token s3cret-token refused");
        made.socketError = socketError;
        // Without a status there is no reply at all, and socketError alone then decides between
        // "cannot connect" and "no response".
        if (status) {
            made.reply = HttpReply{*status, nlohmann::ordered_json("s3cret-token"), QStringLiteral("http://h/")};
        }
        return made;
    };
    // The path matters as well as the status. On the two login paths 401 and 403 mean a failed
    // login, while 502 there is still a server error, and so is the 404 from the parameter
    // endpoint.
    const struct {
        HttpFailure failure;
        QString reason;
    } cases[] = {
        {failure("velmoraapi/iot/sensor01/analysis", std::nullopt, true), "接続できません"},
        {failure("velmoraapi/iot/sensor01/analysis", std::nullopt, false), "応答がありません"},
        {failure("velmoraapi/iot/sensor01/analysis", 500, false), "サーバーエラー 500"},
        {failure("velmoraapi/iot/sensor01/parameter", 404, false), "サーバーエラー 404"},
        {failure("velmoraapi/token", 401, false), "ログイン失敗"},
        {failure("velmoraapi/accesstoken", 403, false), "ログイン失敗"},
        {failure("velmoraapi/token", 502, false), "サーバーエラー 502"},
        // The server gave up waiting, or asks for fewer requests: neither
        // says the password is wrong.
        {failure("velmoraapi/token", 408, false), "サーバーエラー 408"},
        {failure("velmoraapi/token", 429, false), "サーバーエラー 429"},
        {failure("velmoraapi/token", std::nullopt, true), "接続できません"},
    };
    for (const auto& c : cases) {
        // Two steps are tested together: syncFailureOf sorts the failure into a kind, and
        // syncFailureReason puts that kind into words.
        const QString reason = syncFailureReason(syncFailureOf(c.failure));
        EXPECT_EQ(reason, c.reason) << c.failure.request.path.toStdString();
        EXPECT_FALSE(reason.contains("s3cret"));
        if (c.failure.request.path == QStringLiteral("velmoraapi/token")) {
            // A login's own ending says the same.
            EXPECT_EQ(syncFailureReason(syncFailureOf(LoginEnding::of(c.failure))), c.reason);
        }
    }
    // The exception's type makes this a missing folder. As it does not say which input folder is
    // meant, the reason stays general and does not show the path.
    const std::optional<SyncFailure> gone = syncFailureOf(FolderNotFoundError("cannot list the folder /x"));
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(syncFailureReason(*gone), QStringLiteral("フォルダが見つかりません"));
    // An exception of no known type gives no SyncFailure, so its English message cannot slip into
    // the status text.
    EXPECT_EQ(syncFailureOf(std::runtime_error("the sensor registration got no reply")), std::nullopt);
}

// Sets the retry flag on an outcome and hands it back, so that a case in the table below can wrap
// outcomeAt in a single expression.
SyncOutcome afterRetries(SyncOutcome outcome) {
    outcome.afterRetries = true;
    return outcome;
}

TEST(SyncStatusText, ShowsWhenHowAndHowManyForBothPasses) {
    // The text shows 3/5 09:05: month and day without leading zeros, the hour with one, the 30
    // seconds dropped. Adding 600 seconds gives the 09:15 expected below.
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 5, 30));
    // Counts belong to the alarm and log line alone. A success shows them even as 0 and 0, but a
    // failure shows them when something was sent before it: the refused upload with 2 alarms has
    // them, the lost connection with none does not.
    const struct {
        std::optional<SyncOutcome> cycle;
        std::optional<SyncOutcome> statePass;
        QString text;
    } cases[] = {
        {std::nullopt, std::nullopt, "アラーム・日誌 未実行\nセンサー状態 未実行"},
        {outcomeAt(at, std::nullopt), std::nullopt,
         "アラーム・日誌 3/5 09:05 成功（アラーム 0件・日誌 0件を送信）\nセンサー状態 未実行"},
        {outcomeAt(at, std::nullopt, 2, 3), outcomeAt(at.addSecs(600), std::nullopt),
         "アラーム・日誌 3/5 09:05 成功（アラーム 2件・日誌 3件を送信）\nセンサー状態 3/5 09:15 成功"},
        {outcomeAt(at, SyncFailure{Kind::serverError, 500}, 2, 0), std::nullopt,
         "アラーム・日誌 3/5 09:05 失敗: サーバーエラー 500（アラーム 2件・日誌 0件を送信）\nセンサー状態 未実行"},
        {outcomeAt(at, SyncFailure{Kind::noConnection}), outcomeAt(at, SyncFailure{Kind::loginFailed}),
         "アラーム・日誌 3/5 09:05 失敗: 接続できません\nセンサー状態 3/5 09:05 失敗: ログイン失敗"},
        {outcomeAt(at, SyncFailure{Kind::recordUnusable}), std::nullopt,
         "アラーム・日誌 3/5 09:05 失敗: 送信記録を使えません\nセンサー状態 未実行"},
        {afterRetries(outcomeAt(at, std::nullopt, 1, 2)), afterRetries(outcomeAt(at, std::nullopt)),
         "アラーム・日誌 3/5 09:05 成功（再試行あり）（アラーム 1件・日誌 2件を送信）\nセンサー状態 3/5 09:05 "
         "成功（再試行あり）"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(syncStatusText(c.cycle, c.statePass), c.text);
    }
}

TEST(SyncStatusText, NamesTheFolderAndMarksAnEarlierRunsOutcome) {
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 5, 30));
    // The folder's place in the sentence depends on the kind: a missing file names it in brackets
    // at the end, a missing or unset folder puts it in front. The last case marks both passes as
    // an earlier run's, but the cycle has no outcome, so its line stays "not run" without the
    // mark.
    const struct {
        std::optional<SyncOutcome> cycle;
        std::optional<SyncOutcome> statePass;
        EarlierRunOutcomes earlier;
        QString text;
    } cases[] = {
        {outcomeAt(at, SyncFailure{.kind = Kind::fileMissing, .folder = Folder::alarm}),
         outcomeAt(at, SyncFailure{.kind = Kind::fileMissing, .folder = Folder::state}),
         {},
         "アラーム・日誌 3/5 09:05 失敗: アラームファイルがありません（AlarmInfoフォルダ）\n"
         "センサー状態 3/5 09:05 失敗: 状態ファイルがありません（StateInfoフォルダ）"},
        {outcomeAt(at, SyncFailure{.kind = Kind::folderNotSet, .folder = Folder::sleepLog}, 2, 0),
         outcomeAt(at, SyncFailure{.kind = Kind::folderNotSet, .folder = Folder::state}),
         {},
         "アラーム・日誌 3/5 09:05 失敗: 日誌情報フォルダ未設定（アラーム 2件・日誌 0件を送信）\n"
         "センサー状態 3/5 09:05 失敗: StateInfoフォルダ未設定"},
        {outcomeAt(at, SyncFailure{.kind = Kind::folderMissing, .folder = Folder::sleepLog}),
         outcomeAt(at, SyncFailure{.kind = Kind::folderNotSet, .folder = Folder::alarm}),
         {},
         "アラーム・日誌 3/5 09:05 失敗: 日誌情報フォルダが見つかりません\n"
         "センサー状態 3/5 09:05 失敗: AlarmInfoフォルダ未設定"},
        {outcomeAt(at, SyncFailure{Kind::loginFailed}),
         outcomeAt(at, std::nullopt),
         {.cycle = true, .statePass = false},
         "アラーム・日誌 前回起動時 3/5 09:05 失敗: ログイン失敗\nセンサー状態 3/5 09:05 成功"},
        {std::nullopt,
         outcomeAt(at, SyncFailure{Kind::loginFailed}),
         {.cycle = true, .statePass = true},
         "アラーム・日誌 未実行\nセンサー状態 前回起動時 3/5 09:05 失敗: ログイン失敗"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(syncStatusText(c.cycle, c.statePass, c.earlier), c.text);
    }
}

// The real passes against the stand-in cloud, on generated sample folders.
class PassOutcomes : public CloudHome {
protected:
    // The base SetUp has to come first, since it prepares the home that the database and the
    // sample folders are placed in.
    void SetUp() override {
        CloudHome::SetUp();
        openDatabase();
        tree = useSampleFolders(3, 5);
    }
    std::optional<SyncOutcome> last(SyncPass pass) { return outcomes().last(pass); }

    // Keeps the generated paths, so that a test can put a folder setting back or copy one of the
    // sleep-log files.
    sim::SampleTree tree;
};

TEST_F(PassOutcomes, ACycleKeepsWhatItSentAndWhyItFailed) {
    // The cases share one home and one database and run in this order. The alarm folder set to
    // "gone" in the third stays so until the last case sets it back, so reordering them changes
    // what they test.
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::optional<SyncFailure> failure;
    } cases[] = {
        {"analysis refused",
         [this] {
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"status", 500}, {"body", "down"}});
         },
         SyncFailure{Kind::serverError, 500}},
        {"connection dropped",
         [this] {
             // Twice: the client sends a request once more when a kept-alive
             // connection closes under it.
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"drop", true}});
             standin->queueFault("velmoraapi/iot/sensor01/analysis", {{"drop", true}});
         },
         SyncFailure{Kind::noConnection}},
        {"alarm folder gone", [this] { context().prefs().setString(alarmFolderKey, path("gone")); },
         SyncFailure{.kind = Kind::folderMissing, .folder = Folder::alarm}},
        {"everything delivered", [this] { context().prefs().setString(alarmFolderKey, path("data/alarm")); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Moves the test clock before each run. Otherwise an outcome left over from the previous
        // case would have the expected finishing time too.
        clock->advanceSeconds(60);
        // A failed cycle still returns its report and does not throw, unlike a failed state pass.
        // The counts sent before the failure can therefore be compared with the kept ones.
        const ScanCycleReport report = awaitTask(runScanCycle(services()));
        const std::optional<SyncOutcome> outcome = last(SyncPass::alarmsAndLogs);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->finishedAt, clock->now());
        EXPECT_EQ(outcome->failure, c.failure);
        EXPECT_EQ(outcome->alarmsSent, report.alarms.sent);
        EXPECT_EQ(outcome->nightsSent, report.sleepLogs.sent);
    }
    // The loop compares the outcome with the report, which would also hold if both said 0. This
    // makes sure that the last, undisturbed cycle really sent nights.
    EXPECT_GT(last(SyncPass::alarmsAndLogs)->nightsSent, 0);
}

// Two passes at once: each names its own failure, never the other's.
TEST_F(PassOutcomes, OverlappingPassesEachNameTheirOwnFailure) {
    // The cycle's alarm upload is refused, slowly; the state pass started
    // meanwhile loses its connection first.
    standin->queueFault("velmoraapi/iot/sensor01/alart", {{"status", 500}, {"delay_ms", 400}});
    // Queued twice for the same reason as in the test above: the client repeats a request whose
    // kept-alive connection was closed.
    standin->queueFault("velmoraapi/iot/sensor01/parameter", {{"drop", true}});
    standin->queueFault("velmoraapi/iot/sensor01/parameter", {{"drop", true}});
    // A QCoro task starts running when it is created, up to its first suspension. The cycle is
    // thus under way before the state pass begins, and the 400 ms delay holds its alarm upload
    // open meanwhile.
    QCoro::Task<ScanCycleReport> cycle = runScanCycle(services());
    EXPECT_THROW(awaitTask(runStatePass(services())), std::exception);
    EXPECT_EQ(last(SyncPass::stateInfo)->failure, SyncFailure{Kind::noConnection});

    // The task can be moved but not copied. It has to be awaited before its outcome is read,
    // because the cycle records that at its end.
    awaitTask(std::move(cycle));
    EXPECT_EQ(last(SyncPass::alarmsAndLogs)->failure, (SyncFailure{Kind::serverError, 500}));
}

TEST_F(PassOutcomes, AnInputFolderThatIsUnsetOrLacksItsFileFailsTheCycleByName) {
    // Each case builds on the settings the previous one left. The third puts the alarm folder back
    // before it removes the sleep-log folder, so that the failure named is the new one and not the
    // old.
    const struct {
        const char* name;
        std::function<void()> arrange;
        SyncFailure failure;
        QString reason;
    } cases[] = {
        {"alarm folder without its file", [this] { context().prefs().setString(alarmFolderKey, makeFolder("a")); },
         SyncFailure{.kind = Kind::fileMissing, .folder = Folder::alarm},
         "アラームファイルがありません（AlarmInfoフォルダ）"},
        {"alarm folder not set", [this] { context().prefs().remove(alarmFolderKey); },
         SyncFailure{.kind = Kind::folderNotSet, .folder = Folder::alarm}, "AlarmInfoフォルダ未設定"},
        {"sleep-log folder not set",
         [this] {
             context().prefs().setString(alarmFolderKey, path("data/alarm"));
             context().prefs().remove(logFolderKey);
         },
         SyncFailure{.kind = Kind::folderNotSet, .folder = Folder::sleepLog}, "日誌情報フォルダ未設定"},
        {"state folder gone while nights are new",
         [this] {
             // The sleep-log folder was removed by the case before; without it the cycle would
             // stop at that failure and not reach the missing state folder.
             context().prefs().setString(logFolderKey, tree.logFolder);
             context().prefs().setString(stateFolderKey, path("gone"));
             // Earlier cycles may have sent the sample nights already. A copy under a new name
             // gives this cycle a night to analyse, for which it needs the state folder.
             const QString night = QFileInfo(tree.logFiles.first()).dir().filePath("next_night.csv");
             // A failed ASSERT inside a lambda leaves the lambda alone: the test is marked as
             // failed, but the loop still goes on to run the cycle.
             ASSERT_TRUE(QFile::copy(tree.logFiles.first(), night));
             dateChanged(night);
         },
         SyncFailure{.kind = Kind::folderMissing, .folder = Folder::state}, "StateInfoフォルダが見つかりません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        awaitTask(runScanCycle(services()));
        const std::optional<SyncOutcome> outcome = last(SyncPass::alarmsAndLogs);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->failure, c.failure);
        EXPECT_EQ(syncFailureReason(c.failure), c.reason);
        if (c.failure.folder == Folder::sleepLog) {
            // The alarms still went: the line shows them beside why the nights do not.
            EXPECT_GT(outcome->alarmsSent, 0);
        }
    }
}

TEST_F(PassOutcomes, AStatePassKeepsItsOutcome) {
    // The order matters here too: the first two cases need the working state folder, and the later
    // ones take it away. The "no folder set" case swaps in a fresh settings file, and the last
    // case then writes its folder into that one.
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::optional<SyncFailure> failure;
    } cases[] = {
        {"registered", [] {}, std::nullopt},
        {"registration refused",
         [this] {
             standin->queueFault("velmoraapi/iot/sensor01/parameter", {{"status", 503}, {"body", "busy"}});
         },
         SyncFailure{Kind::serverError, 503}},
        {"no state file", [this] { context().prefs().setString(stateFolderKey, makeFolder("empty")); },
         SyncFailure{.kind = Kind::fileMissing, .folder = Folder::state}},
        {"no folder set", [this] { context().setPrefs(Preferences::openFile(path("unset.ini"))); },
         SyncFailure{.kind = Kind::folderNotSet, .folder = Folder::state}},
        {"folder gone", [this] { context().prefs().setString(stateFolderKey, path("gone")); },
         SyncFailure{.kind = Kind::folderMissing, .folder = Folder::state}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The table mixes passes that succeed with passes that throw, so both endings are let
        // through and the kept outcome decides.
        try {
            awaitTask(runStatePass(services()));
        } catch (const std::exception&) {
            // A failing pass throws after keeping its outcome.
        }
        const std::optional<SyncOutcome> outcome = last(SyncPass::stateInfo);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->failure, c.failure);
    }
}

TEST_F(PassOutcomes, TicksWithoutALoginKeepAFailedLogin) {
    // Dropping the token model leaves the program without a login, the state both ticks must
    // recognise.
    cloud().tokenModel.reset();
    // The ticks are called by hand, so the test does not wait for a timer. Both outcomes are
    // expected as soon as the calls return, with nothing awaited in between.
    runtime().timers.alarmAndLogsTick();
    runtime().timers.stateInfoTick();
    for (const SyncPass pass : {SyncPass::alarmsAndLogs, SyncPass::stateInfo}) {
        const std::optional<SyncOutcome> outcome = last(pass);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->failure, SyncFailure{Kind::loginFailed});
    }
    // The state tick must give up before it sends anything: a registration request without a login
    // would show up here.
    EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/parameter").empty());
}

}  // namespace
}  // namespace testing
}  // namespace nocturna
