#include "app/cloud/cloud_api.h"
#include "app/http/retry_rule.h"
#include "app/platform/seams.h"
#include "app/scan/scan_cycle.h"
#include "app/uploads/upload_pieces.h"
#include "sim/sample_data/sample_data.h"
#include "tests/support/cloud_home.h"

#include <QRegularExpression>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace nocturna::testing {
namespace {

using Json = nlohmann::ordered_json;

const std::string analysisPath = "velmoraapi/iot/sensor01/analysis";
const std::string alarmPath = "velmoraapi/iot/sensor01/alart";

TEST(UploadPieces, CutsInOrderWithinBothBounds) {
    const std::size_t envelope = uploadEnvelopeBytes;
    const struct {
        const char* name;
        std::vector<qsizetype> bytes;
        UploadBound bound;
        std::vector<UploadPiece> pieces;
    } cases[] = {
        {"nothing", {}, {3, 1 << 20}, {}},
        {"under both bounds: one piece", {10, 10, 10}, {3, 1 << 20}, {{0, 3}}},
        {"by count", {10, 10, 10, 10, 10, 10, 10}, {3, 1 << 20}, {{0, 3}, {3, 6}, {6, 7}}},
        // Two items of 100 with their separators and the envelope fill 202 bytes over it.
        {"by bytes", {100, 100, 100, 100, 100}, {500, qsizetype(envelope) + 202}, {{0, 2}, {2, 4}, {4, 5}}},
        {"one byte short of two", {100, 100, 100}, {500, qsizetype(envelope) + 201}, {{0, 1}, {1, 2}, {2, 3}}},
        {"an item larger than any piece goes alone",
         {10, 5000, 10},
         {500, qsizetype(envelope) + 100},
         {{0, 1}, {1, 2}, {2, 3}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cutIntoPieces(c.bytes, c.bound), c.pieces) << c.name;
    }
}

// A first cycle over sample folders whose uploads exceed a small bound, or
// meet a front end that refuses large bodies.
class BoundedUploads : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        openDatabase();
        tree = useSampleFolders(6, 11);
    }
    // The stand-in again, now refusing bodies larger than `bytes` with 413.
    void limitBodiesTo(std::size_t bytes) {
        sim::CloudStandinOptions options;
        options.paramsFile = tree.paramsFile.toStdString();
        options.maxBodyBytes = bytes;
        startStandin(options);
        ASSERT_TRUE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
    }
    ScanCycleReport cycle() { return awaitTask(runScanCycle(services())); }
    int recordedKeys(const char* table) const {
        SQLite::Database record(path("test.db").toStdString(), SQLite::OPEN_READONLY);
        return record.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
    }
    // Each form of the requests, as its text, in the order sent.
    static std::vector<std::string> formsIn(const Json& requests) {
        std::vector<std::string> forms;
        for (const auto& request : requests) {
            for (const auto& form : request["body"]["statics_param"]) {
                forms.push_back(form.dump());
            }
        }
        return forms;
    }
    static bool allDistinct(const std::vector<std::string>& forms) {
        return std::set<std::string>(forms.begin(), forms.end()).size() == forms.size();
    }
    void expectDeliveredInPieces(UploadBound bound);
    void expectSlowPiecesHalvedUntilTaken(sim::CloudStandinOptions::SlowUploads slow);

    sim::SampleTree tree;
};

TEST_F(BoundedUploads, AnUnboundedPassGoesInOneRequestPerUpload) {
    const ScanCycleReport first = cycle();
    ASSERT_GT(first.sleepLogs.sent, 3);
    ASSERT_GT(first.alarms.sent, 3);
    EXPECT_EQ(requestsTo(analysisPath).size(), 1u);
    EXPECT_EQ(requestsTo(alarmPath).size(), 1u);
}

// Each upload stays within the bound, every item arrives once and is
// recorded once, and the next cycle finds nothing new.
void BoundedUploads::expectDeliveredInPieces(UploadBound bound) {
    limitBodiesTo(std::size_t(bound.bodyBytes));
    services().uploadBound = bound;

    const ScanCycleReport first = cycle();
    EXPECT_TRUE(first.completed);
    EXPECT_EQ(first.sleepLogs.failed + first.alarms.failed, 0);
    for (const std::string& path : {analysisPath, alarmPath}) {
        const Json requests = requestsTo(path);
        EXPECT_GT(requests.size(), 2u) << path;
        for (const auto& request : requests) {
            const Json& items = request["body"]["statics_param"];
            EXPECT_LE(items.size(), std::size_t(bound.items)) << path;
            std::size_t itemBytes = 0;
            for (const auto& item : items) {
                itemBytes += item.dump().size() + 1;
            }
            EXPECT_LE(itemBytes, std::size_t(bound.bodyBytes - uploadEnvelopeBytes)) << path;
        }
        EXPECT_TRUE(allDistinct(formsIn(requests))) << path;
    }
    EXPECT_EQ(int(formsIn(requestsTo(analysisPath)).size()), first.sleepLogs.sent);
    EXPECT_EQ(int(formsIn(requestsTo(alarmPath)).size()), first.alarms.sent);
    EXPECT_EQ(recordedKeys("SaveFileName"), first.sleepLogs.sent);
    EXPECT_EQ(recordedKeys("SaveAlarmDate"), first.alarms.sent);

    const std::size_t uploads = requestsTo(analysisPath).size() + requestsTo(alarmPath).size();
    const ScanCycleReport second = cycle();
    EXPECT_EQ(second.sleepLogs.sent + second.alarms.sent, 0);
    EXPECT_EQ(requestsTo(analysisPath).size() + requestsTo(alarmPath).size(), uploads);
}

TEST_F(BoundedUploads, ABacklogOverTheCountBoundArrivesCompleteInPiecesRecordedOnce) {
    expectDeliveredInPieces({2, 1 << 20});
}

TEST_F(BoundedUploads, ABacklogOverTheBodyBoundArrivesCompleteInPiecesRecordedOnce) {
    // Two nights, or five alarms, fill a piece.
    expectDeliveredInPieces({500, uploadEnvelopeBytes + 1100});
}

TEST_F(BoundedUploads, ABodyRefusedAsTooLargeIsHalvedUntilItIsTakenAndNoFailureIsShown) {
    // The whole pass of nights or alarms is larger; a third of either is not.
    const std::size_t limit = 1500;
    limitBodiesTo(limit);
    const ScanCycleReport first = cycle();
    EXPECT_TRUE(first.completed);
    EXPECT_EQ(first.sleepLogs.failed + first.alarms.failed, 0);
    Json taken = Json::array();
    for (const auto& request : requestsTo(analysisPath)) {
        if (!request.contains("refused")) {
            EXPECT_LE(request["body_bytes"].get<std::size_t>(), limit);
            taken.push_back(request);
        }
    }
    EXPECT_LT(taken.size(), requestsTo(analysisPath).size());
    const std::vector<std::string> nights = formsIn(taken);
    EXPECT_EQ(int(nights.size()), first.sleepLogs.sent);
    EXPECT_TRUE(allDistinct(nights));
    EXPECT_EQ(recordedKeys("SaveFileName"), first.sleepLogs.sent);
    EXPECT_TRUE(todayLog().contains("refused as too large (status 413); sent again in two halves."));
    EXPECT_EQ(toast->textList(), QStringList({"登録しました。"}));
}

TEST_F(BoundedUploads, ASingleItemRefusedAsTooLargeFailsAloneAndTheOthersStillGo) {
    // Five nights: the whole, its first two and then the first night alone
    // are refused; the second night and the last three are taken.
    for (int refusal = 0; refusal < 3; ++refusal) {
        standin->queueFault(analysisPath, {{"status", 413}, {"body", "too large"}});
    }
    const ScanCycleReport first = cycle();
    ASSERT_EQ(first.sleepLogs.sent + first.sleepLogs.failed, 5);
    EXPECT_EQ(first.sleepLogs.failed, 1);
    const Json requests = requestsTo(analysisPath);
    ASSERT_EQ(requests.size(), 5u);
    const std::vector<std::size_t> sizes = {5, 2, 1, 1, 3};
    for (std::size_t request = 0; request < sizes.size(); ++request) {
        EXPECT_EQ(requests[request]["body"]["statics_param"].size(), sizes[request]) << request;
    }
    EXPECT_EQ(todayLog().count("LogsInfo upload failed with status 413; 1 file(s) stay new for the next cycle."), 1);
    EXPECT_EQ(recordedKeys("SaveFileName"), 4);
    EXPECT_FALSE(toast->textList().contains("登録しました。"));

    const ScanCycleReport second = cycle();
    EXPECT_EQ(second.sleepLogs.sent, 1);
    EXPECT_EQ(requestsTo(analysisPath)[5]["body"]["statics_param"][0], requests[2]["body"]["statics_param"][0]);
    EXPECT_EQ(recordedKeys("SaveFileName"), 5);
}

TEST_F(BoundedUploads, AFailedLaterPieceKeepsTheEarlierRecordedAndTheRestGoesNextCycleOnce) {
    services().uploadBound = {2, 1 << 20};
    standin->queueFault(analysisPath, Json::object());
    standin->queueFault(analysisPath, {{"status", 500}, {"body", "down"}});
    const ScanCycleReport first = cycle();
    const int nights = first.sleepLogs.sent + first.sleepLogs.failed;
    ASSERT_GT(nights, 4);
    EXPECT_EQ(first.sleepLogs.sent, 2);
    EXPECT_EQ(requestsTo(analysisPath).size(), 2u);
    EXPECT_EQ(recordedKeys("SaveFileName"), 2);
    // The files after the stop are still analysed for the pass's entry, which
    // names every night once, and the line that follows counts them.
    const QString log = todayLog();
    const qsizetype entry = log.indexOf("LogFolder scanning begin\nto process ");
    ASSERT_GE(entry, 0);
    EXPECT_EQ(log.count("\nto process " + tree.logFolder), nights);
    EXPECT_GT(log.indexOf(QStringLiteral("LogsInfo upload failed with status 500; %1 file(s) stay new for the next "
                                         "cycle.")
                              .arg(nights - 2)),
              entry);

    const ScanCycleReport second = cycle();
    EXPECT_EQ(second.sleepLogs.sent, nights - 2);
    EXPECT_EQ(second.sleepLogs.failed, 0);
    Json accepted = requestsTo(analysisPath);
    accepted.erase(accepted.begin() + 1);
    const std::vector<std::string> forms = formsIn(accepted);
    EXPECT_EQ(int(forms.size()), nights);
    EXPECT_TRUE(allDistinct(forms));
    EXPECT_EQ(recordedKeys("SaveFileName"), nights);
}

// Every item arrives, none more than three times, each is recorded once, and
// the next cycle finds nothing new: a piece the cloud cannot answer in time
// is halved, not made again as it stands.
void BoundedUploads::expectSlowPiecesHalvedUntilTaken(sim::CloudStandinOptions::SlowUploads slow) {
    sim::CloudStandinOptions options;
    options.paramsFile = tree.paramsFile.toStdString();
    options.slowUploads = slow;
    startStandin(options);
    ASSERT_TRUE(awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password"))));
    cloud().setTransferTimeout(std::chrono::milliseconds(300));
    // Tries again at once where a real run waits, so that a retry would show.
    cloud().setRetryPolicy(RetryPolicy{},
                           [](std::chrono::milliseconds, QPointer<RequestsStop>) -> QCoro::Task<> { co_return; });
    services().uploadBound = {4, 1 << 20};

    const ScanCycleReport first = cycle();
    EXPECT_TRUE(first.completed);
    EXPECT_EQ(first.sleepLogs.failed + first.alarms.failed, 0);
    for (const std::string& path : {analysisPath, alarmPath}) {
        std::map<std::string, int> arrivals;
        for (const std::string& form : formsIn(requestsTo(path))) {
            ++arrivals[form];
        }
        const int sent = path == analysisPath ? first.sleepLogs.sent : first.alarms.sent;
        EXPECT_EQ(int(arrivals.size()), sent) << path;
        for (const auto& [form, count] : arrivals) {
            EXPECT_LE(count, 3) << path << ' ' << form;
        }
    }
    EXPECT_GT(first.sleepLogs.sent, 4);
    EXPECT_EQ(recordedKeys("SaveFileName"), first.sleepLogs.sent);
    EXPECT_EQ(recordedKeys("SaveAlarmDate"), first.alarms.sent);
    EXPECT_TRUE(todayLog().contains(QStringLiteral("LogsInfo upload of 4 file(s) %1; sent again in two halves.")
                                        .arg(slow.status ? QStringLiteral("was not answered in time (status 504)")
                                                         : QStringLiteral("got no reply in time (no reply within "
                                                                          "300 ms)"))))
        << todayLog().toStdString();

    const std::size_t uploads = requestsTo(analysisPath).size() + requestsTo(alarmPath).size();
    const ScanCycleReport second = cycle();
    EXPECT_EQ(second.sleepLogs.sent + second.alarms.sent, 0);
    EXPECT_EQ(requestsTo(analysisPath).size() + requestsTo(alarmPath).size(), uploads);
}

TEST_F(BoundedUploads, APieceAnsweredAfterTheTimeOutIsHalvedUntilEverythingArrives) {
    expectSlowPiecesHalvedUntilTaken({.itemsOver = 1, .delay = std::chrono::milliseconds(900)});
}

TEST_F(BoundedUploads, APieceAGatewayGaveUpOnIsHalvedUntilEverythingArrives) {
    expectSlowPiecesHalvedUntilTaken({.itemsOver = 1, .status = 504});
}

// A clock that reads later by a minute for each analysis upload the stand-in
// received, so that a night's analysis date tells how many uploads went
// before its file was analysed.
class ClockOfUploads : public FakeClock {
public:
    std::function<qsizetype()> uploadsSoFar;
    QDateTime now() const override { return current.addSecs(60 * uploadsSoFar()); }
};

TEST_F(BoundedUploads, ALargePassAnalysesAndLogsItsLaterFilesOnlyAfterItsEarlierPiecesWent) {
    auto uploadClock = std::make_shared<ClockOfUploads>();
    uploadClock->uploadsSoFar = [this] { return qsizetype(requestsTo(analysisPath).size()); };
    seams().setClock(uploadClock);
    services().uploadBound = {1, 1 << 20};
    services().workers.setCount(1);

    const ScanCycleReport first = cycle();
    EXPECT_EQ(first.sleepLogs.failed, 0);
    const Json requests = requestsTo(analysisPath);
    ASSERT_GE(requests.size(), 3u);
    const auto dateOf = [](const Json& request) {
        return request["body"]["statics_param"][0]["analysis_date"].get<std::string>();
    };
    // Some files were analysed while the first pieces were on their way, not
    // all before the first upload: the pass holds a piece, not the backlog.
    EXPECT_LT(dateOf(requests.front()), dateOf(requests.back()));
    EXPECT_TRUE(allDistinct(formsIn(requests)));
    EXPECT_EQ(recordedKeys("SaveFileName"), first.sleepLogs.sent);

    // Each piece's lines are logged in an entry of their own, dated after
    // the uploads before it and before its own: the pass holds the lines of
    // a piece, not those of the backlog.
    const QString log = todayLog();
    static const QRegularExpression pieceEntry(
        QStringLiteral(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)[^\n]*\n[^\n]*\nLogFolder scanning )"
                       R"((?:begin|goes on, piece (\d+))\nto process )"));
    int entries = 0;
    for (const QRegularExpressionMatch& entry : pieceEntry.globalMatch(log)) {
        const int piece = entry.captured(2).isEmpty() ? 1 : entry.captured(2).toInt();
        EXPECT_EQ(piece, ++entries);
        EXPECT_EQ(entry.captured(1), uploadClock->current.addSecs(60 * (piece - 1)).toString("yyyy-MM-dd HH:mm:ss"))
            << "piece " << piece;
    }
    EXPECT_EQ(entries, int(requests.size()));
    EXPECT_EQ(log.count("\nto process " + tree.logFolder), first.sleepLogs.sent);
}

}  // namespace
}  // namespace nocturna::testing
