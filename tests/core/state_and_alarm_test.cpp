/*
 * Runs the state pass and the alarm pass against a simulated cloud and checks what they send, log
 * and remember. Tests write XML files into the folder of the pass, wait for it with awaitTask,
 * then read the requests the cloud received, the log of the day, the record database or the sensor
 * parameters in memory. An answer queued on standin with queueFault replaces the usual reply, so
 * it has to be queued before the pass that should meet it. StateInfo and Alarms share a base that
 * opens the database and signs in, and each adds the folder preference its pass reads.
 */
#include "app/cloud/cloud_api.h"
#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/record/kept_parameters.h"
#include "app/record/sent_keys.h"
#include "app/scan/alarm_pass.h"
#include "app/scan/state_pass.h"
#include "tests/support/cloud_home.h"
#include "tests/support/shift_jis_bytes.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna::testing {
namespace {

using Json = nlohmann::ordered_json;

// Gives both passes what they need before they run: a database and a finished sign-in. It sets no
// folder preference, so a test placed directly on this class runs a pass that has no folder at
// all.
class CloudFiles : public CloudHome {
protected:
    void SetUp() override {
        CloudHome::SetUp();
        openDatabase();
        // The sign-in is awaited here, so that a pass started by a test finds it finished. The
        // base set-up has to come first because cloud() is used here.
        awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password")));
    }
    // Collects the body of each request the simulated cloud received on the path, one array
    // element per request. The size of the result therefore counts requests, including those
    // answered with a queued error, and not sensors or alarms; those are the elements of
    // "statics_param" inside a body.
    Json bodiesTo(const std::string& path) const {
        Json bodies = Json::array();
        for (const auto& request : requestsTo(path)) {
            bodies.push_back(request["body"]);
        }
        return bodies;
    }
};

// Points the state folder preference at a fresh folder "state". File names that tests write below
// "state/" are the ones the pass will list.
class StateInfo : public CloudFiles {
protected:
    void SetUp() override {
        CloudFiles::SetUp();
        context().prefs().setString(stateFolderKey, makeFolder("state"));
    }
};

// Four files lie in the folder, but the three forms all come from the first. The second has the
// root element of an alarm file, the third does not end in NemuriScanStateInfo.xml, and the fourth
// is not well formed. None of them may stop the pass or cause a request of its own.
TEST_F(StateInfo, RegistersTheSensorsOfEveryStateFileInOneRequestEachKeepingJapaneseNames) {
    // In Shift_JIS the characters 表, 能 and ソ each have 0x5C, the ASCII backslash, as their second
    // byte. Code that treats the bytes as ASCII before decoding them would damage exactly these
    // names. The comment between two sensors must not be counted as a sensor.
    writeFile(
        "state/NemuriScanStateInfo.xml",
        shiftJis(QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<NemuriScanStateInfo>"
                                "<Sensor><SerialNumber>S1</SerialNumber><Name>表 能子</Name><Memo>東棟</Memo></Sensor>"
                                "<!-- comment --><Sensor><Name>ソ</Name></Sensor>"
                                "<Sensor><SerialNumber>S3</SerialNumber><SerialNumber>S3b</SerialNumber></Sensor>"
                                "</NemuriScanStateInfo>")));
    writeFile("state/OldNemuriScanStateInfo.xml", "<NemuriScanAlarmInfo><A/></NemuriScanAlarmInfo>");
    writeFile("state/NemuriScanStateInfo.xml.bak", "<NemuriScanStateInfo><S/></NemuriScanStateInfo>");
    writeFile("state/BrokenNemuriScanStateInfo.xml", "<NemuriScanStateInfo><unclosed>");

    EXPECT_TRUE(awaitTask(runStatePass(services())));
    const Json bodies = bodiesTo("velmoraapi/iot/sensor01/parameter");
    ASSERT_EQ(bodies.size(), 1u);
    const Json& forms = bodies[0]["statics_param"];
    ASSERT_EQ(forms.size(), 3u);
    // The whole text is compared, so the order of the keys counts too; ordered_json keeps them in
    // the order in which they arrived.
    EXPECT_EQ(forms[0].dump(), R"({"office_code":"OF001","sensor_id":"S1","sensor_knd":"001",)"
                               R"("sensor_uname":"表 能子","sensor_rname":"東棟"})");
    // A sensor without a SerialNumber is still registered, with null as its id. That differs from
    // a missing Name, which is sent as an empty string.
    EXPECT_TRUE(forms[1]["sensor_id"].is_null());
    EXPECT_EQ(forms[1]["sensor_uname"], "ソ");
    // When a field occurs twice in a sensor the later one wins: S3 is read first, then S3b
    // replaces it.
    EXPECT_EQ(forms[2]["sensor_id"], "S3b");
    // The reply to the registration, not the file, fills this map: the XML holds no analysis kind,
    // yet "01" is found here after the pass.
    EXPECT_TRUE(services().memory.sensorParameters.contains(QStringLiteral("S1")));
    EXPECT_EQ(services().memory.sensorParameters.value(QStringLiteral("S1")).staticsParam.analysisKnd,
              QStringLiteral("01"));
    const QString log = todayLog();
    EXPECT_TRUE(log.contains("StateFolder scanning begin\n-> " + path("state")));
    // The line is logged for each file whose name matches, before its content is judged. So the
    // alarm-rooted file and the broken one count as well, 1 + 1 + 1 = 3, while the .bak file is
    // left out by its name.
    EXPECT_EQ(log.count("\nto process "), 3);
    EXPECT_FALSE(log.contains(".xml.bak"));
}

TEST_F(StateInfo, TheTextOfAFieldIsReadAsTheDocumentTreeHoldsIt) {
    // White space alone is no text, also beside CDATA; CDATA always is; text in nested elements
    // and around comments belongs to the field; a field left out stays empty.
    writeFile("state/NemuriScanStateInfo.xml",
              "<NemuriScanStateInfo>\n  <Sensor>\n    <SerialNumber> <![CDATA[S1]]><!-- c --></SerialNumber>"
              "<Name>表<b>能<i>子</i></b></Name><Memo>&#32;</Memo></Sensor>"
              "<Sensor><SerialNumber>S2</SerialNumber><Extra><Name>not a field</Name></Extra></Sensor>"
              "</NemuriScanStateInfo>");
    EXPECT_TRUE(awaitTask(runStatePass(services())));
    // The forms are copied, not bound to a reference, because bodiesTo returns a temporary array
    // that is gone at the end of this statement.
    const Json forms = bodiesTo("velmoraapi/iot/sensor01/parameter")[0]["statics_param"];
    ASSERT_EQ(forms.size(), 2u);
    // The blank before the CDATA section is dropped as white space, the comment adds nothing, and
    // "S1" remains.
    EXPECT_EQ(forms[0]["sensor_id"], "S1");
    // The pieces are joined in document order across the nesting: 表 from Name, 能 from b, 子 from i.
    EXPECT_EQ(forms[0]["sensor_uname"], "表能子");
    // A blank written as the character reference &#32; counts as white space like a typed one, so
    // Memo ends as an empty string and not as " ".
    EXPECT_EQ(forms[0]["sensor_rname"], "");
    EXPECT_EQ(forms[1]["sensor_id"], "S2");
    // The only Name of this sensor sits inside Extra. A field is taken only as a direct child of
    // the sensor, so the name stays empty.
    EXPECT_EQ(forms[1]["sensor_uname"], "");
}

// Unreadable files are each named in one log line and send nothing; a file
// nested far deeper than any real one is refused, in time that grows with its
// size (a tree reader took minutes for this one).
TEST_F(StateInfo, UnreadableOrAbsurdlyDeepFilesAreSkippedWithALogLine) {
    // A complete sensor S1 stands ahead of 100,000 tags that are never closed. A reader that hands
    // on sensors as it meets them would already have S1 when it finds out that the file has to be
    // refused.
    QByteArray deep = "<NemuriScanStateInfo><Sensor><SerialNumber>S1</SerialNumber></Sensor>";
    for (int i = 0; i < 100'000; ++i) {
        deep += "<a>";
    }
    writeFile("state/DeepNemuriScanStateInfo.xml", deep);
    writeFile("state/BrokenNemuriScanStateInfo.xml", "<NemuriScanStateInfo><unclosed>");
    // XML allows one document type declaration at most. The rest of this file is well formed, so
    // the second declaration is the sole reason to refuse it.
    writeFile("state/TwoTypesNemuriScanStateInfo.xml",
              "<!DOCTYPE NemuriScanStateInfo><!DOCTYPE NemuriScanStateInfo><NemuriScanStateInfo/>");
    writeFile("state/NemuriScanStateInfo.xml",
              "<NemuriScanStateInfo><S><SerialNumber>S2</SerialNumber></S></NemuriScanStateInfo>");
    EXPECT_TRUE(awaitTask(runStatePass(services())));
    const QString log = todayLog();
    for (const char* name : {"Deep", "Broken", "TwoTypes"}) {
        // The count has to be exactly one: zero would mean a file dropped in silence, two a file
        // reported again at a later step.
        EXPECT_EQ(log.count(QStringLiteral("StateInfo skipped ") + path("state/") + name +
                            QStringLiteral("NemuriScanStateInfo.xml: not a readable state-info document")),
                  1)
            << name;
    }
    const Json bodies = bodiesTo("velmoraapi/iot/sensor01/parameter");
    ASSERT_EQ(bodies.size(), 1u);
    // The readable file is registered although three others in the same folder were refused; one
    // bad file does not end the pass.
    EXPECT_EQ(bodies[0]["statics_param"][0]["sensor_id"], "S2");
}

// The reply is merged into the map in memory. Entries are applied in their order, so the second S1
// entry turns "01" into "02", and a sensor the reply does not mention, here OLD, keeps its
// parameters.
TEST_F(StateInfo, ALaterReplyEntryReplacesAnEarlierOneAndOthersStay) {
    writeFile("state/NemuriScanStateInfo.xml",
              "<NemuriScanStateInfo><S><SerialNumber>S1</SerialNumber></S></NemuriScanStateInfo>");
    services().memory.sensorParameters.insert(QStringLiteral("OLD"), SensorParameters{});
    const Json entry1 = {{"sensor_id", "S1"}, {"statics_param", {{"analysis_knd", "01"}}}};
    const Json entry2 = {{"sensor_id", "S1"}, {"statics_param", {{"analysis_knd", "02"}}}};
    // queueFault also serves for successful answers: the status is 200 and just the body is chosen
    // by the test. A queued answer is used up by one request.
    standin->queueFault("velmoraapi/iot/sensor01/parameter",
                        {{"status", 200}, {"body", Json::array({entry1, entry2})}});
    EXPECT_TRUE(awaitTask(runStatePass(services())));
    EXPECT_EQ(services().memory.sensorParameters.value(QStringLiteral("S1")).staticsParam.analysisKnd,
              QStringLiteral("02"));
    EXPECT_TRUE(services().memory.sensorParameters.contains(QStringLiteral("OLD")));
}

TEST_F(StateInfo, TheParametersOfTheLastPassThatSucceededAreKeptInTheRecord) {
    writeFile("state/NemuriScanStateInfo.xml",
              "<NemuriScanStateInfo><S><SerialNumber>S1</SerialNumber></S></NemuriScanStateInfo>");
    const Json entry = {{"sensor_id", "S1"}, {"statics_param", {{"analysis_knd", "02"}, {"start_time", "2000"}}}};
    standin->queueFault("velmoraapi/iot/sensor01/parameter", {{"status", 200}, {"body", Json::array({entry})}});
    // The pass must succeed for the rest to mean anything, hence ASSERT: a pass that stored
    // nothing would make the comparison below pointless.
    ASSERT_TRUE(awaitTask(runStatePass(services())));
    // Reads the parameters back from the database and compares their JSON with the map in memory,
    // so a field lost on the way into or out of the record would show.
    const auto kept = keptSensorParameters(context().database());
    ASSERT_TRUE(kept.contains(QStringLiteral("S1")));
    EXPECT_EQ(kept.value(QStringLiteral("S1")).toJson(), services().memory.sensorParameters.value("S1").toJson());

    // A failed pass changes nothing that was kept.
    services().memory.sensorParameters.insert(QStringLiteral("S2"), SensorParameters{});
    standin->queueFault("velmoraapi/iot/sensor01/parameter", {{"status", 500}, {"body", "down"}});
    EXPECT_THROW(awaitTask(runStatePass(services())), std::runtime_error);
    EXPECT_EQ(keptSensorParameters(context().database()).keys(), QList<QString>{QStringLiteral("S1")});
}

// Goes through three ways to fail: an error status, a reply of the wrong shape, and a folder that
// cannot be listed. In each case the pass throws to its caller and also writes the reason to the
// log, so a caller has to be ready for the exception.
TEST_F(StateInfo, FailuresEndThePassWithALoggedReason) {
    writeFile("state/NemuriScanStateInfo.xml",
              "<NemuriScanStateInfo><S><SerialNumber>S1</SerialNumber></S></NemuriScanStateInfo>");
    standin->queueFault("velmoraapi/iot/sensor01/parameter", {{"status", 500}, {"body", "down"}});
    EXPECT_THROW(awaitTask(runStatePass(services())), std::runtime_error);
    // Status 200 alone is no success. The body is an object where a list of entries is required,
    // and the pass fails on its shape.
    standin->queueFault("velmoraapi/iot/sensor01/parameter", {{"status", 200}, {"body", {{"not", "a list"}}}});
    EXPECT_THROW(awaitTask(runStatePass(services())), std::runtime_error);
    EXPECT_TRUE(todayLog().contains(
        "StateFolder scanning failed: the sensor registration failed: the cloud answered with status 500"));
    EXPECT_TRUE(todayLog().contains("StateFolder scanning failed: the sensor registration reply is not a JSON array"));

    // A folder that is set but missing is an error and throws, whereas a folder that was never set
    // makes the pass return false without one.
    context().prefs().setString(stateFolderKey, path("missing"));
    EXPECT_THROW(awaitTask(runStatePass(services())), std::runtime_error);
    EXPECT_TRUE(todayLog().contains("StateFolder scanning failed: cannot list the folder " + path("missing")));
}

// Residents' names and room notes reach the cloud whole, and nothing else:
// no log file, console line, error entry or toast, whether the registration
// succeeds, is refused, or gets a reply that cannot be used and is quoted.
TEST_F(StateInfo, ResidentsNamesAndNotesReachOnlyTheCloud) {
    const std::string name = "鷹司 紫苑";
    const std::string note = "105号室 車椅子使用";
    writeFile("state/NemuriScanStateInfo.xml",
              QByteArray::fromStdString("<NemuriScanStateInfo><Sensor><SerialNumber>S1</SerialNumber><Name>" + name +
                                        "</Name><Memo>" + note + "</Memo></Sensor></NemuriScanStateInfo>"));
    // An answer that repeats the name and note back. It is used twice below, once in a refusal and
    // once in a reply of the wrong type, because error messages tend to quote what the server
    // sent.
    const Json quoted = Json::array({{{"sensor_uname", name}, {"sensor_rname", note}}});
    const std::string parameterPath = "velmoraapi/iot/sensor01/parameter";

    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(awaitTask(runStatePass(services())));
    standin->queueFault(parameterPath, {{"status", 500}, {"body", {{"refused", quoted}}}});
    EXPECT_THROW(awaitTask(runStatePass(services())), std::runtime_error);
    // "statics_param" is a list here, but one entry needs an object. Reading it fails while the
    // name is at hand, and the message of that failure goes to the log.
    const Json unusableEntry = {{"sensor_id", "S1"}, {"statics_param", quoted}};
    standin->queueFault(parameterPath, {{"status", 200}, {"body", Json::array({unusableEntry})}});
    EXPECT_THROW(awaitTask(runStatePass(services())), std::runtime_error);
    const QString console = QString::fromStdString(::testing::internal::GetCapturedStdout());

    // Masking must not touch what is sent. Each of the three passes registers the sensor anew, and
    // each body carries the real name and note.
    const Json bodies = bodiesTo(parameterPath);
    ASSERT_EQ(bodies.size(), 3u);
    for (const Json& body : bodies) {
        EXPECT_EQ(body["statics_param"][0]["sensor_id"], "S1");
        EXPECT_EQ(body["statics_param"][0]["sensor_uname"], name);
        EXPECT_EQ(body["statics_param"][0]["sensor_rname"], note);
    }
    // Only the values of the two personal fields are replaced. The sensor id stays readable, so a
    // log line can still be matched to a sensor.
    const QString maskedForm = QStringLiteral(R"("sensor_id":"S1","sensor_knd":"001",)"
                                              R"("sensor_uname":"******","sensor_rname":"******")");
    EXPECT_TRUE(console.contains(QStringLiteral("Params   -> ")) && console.contains(maskedForm))
        << console.toStdString();
    EXPECT_TRUE(todayLog().contains(maskedForm));
    const QString errors = todayLog(QStringLiteral("-error"));
    EXPECT_TRUE(errors.contains(QStringLiteral("API Request: velmoraapi/iot/sensor01/parameter\nParams:\n")));
    EXPECT_TRUE(errors.contains(maskedForm));
    EXPECT_TRUE(todayLog().contains(QStringLiteral("StateFolder scanning failed: \"statics_param\" must be")));

    const QString everything = console + allLogs() + toast->textList().join('\n');
    // The shorter pieces catch a name or a note that was cut before it was logged; a search for
    // the full text alone would miss such a remainder.
    for (const std::string& secret : {name, note, std::string("鷹司"), std::string("車椅子")}) {
        EXPECT_FALSE(everything.contains(QString::fromStdString(secret))) << secret;
    }
}

// Uses the base fixture on purpose, because StateInfo would set the folder. A missing preference
// is no failure: the pass returns false instead of throwing, and the log says why it ended.
TEST_F(CloudFiles, NoStateFolderYieldsFalseAndSaysSo) {
    EXPECT_FALSE(awaitTask(runStatePass(services())));
    EXPECT_TRUE(todayLog().contains("STATE_INFO\n" + QString(46, '-') +
                                    "\nStateFolder scanning begin\nStateFolder is null, scanning end.\n"));
    EXPECT_TRUE(requestsTo("velmoraapi/accesstoken").empty());
}

// Points the alarm folder preference at a fresh folder and offers short ways to build an alarm
// file and to count what was sent.
class Alarms : public CloudFiles {
protected:
    void SetUp() override {
        CloudFiles::SetUp();
        context().prefs().setString(alarmFolderKey, makeFolder("alarm"));
    }
    // Inserts the three values unchanged, without escaping or checking, so that a test can also
    // pass a date or a message the pass has to turn down.
    static QByteArray alarm(const char* date, const char* serial, const char* message) {
        return QByteArray("<Alarm><Date>") + date + "</Date><SerialNumber>" + serial + "</SerialNumber><Message>" +
               message + "</Message></Alarm>";
    }
    // Writes to the same path at each call, so the alarms of a later call take the place of the
    // earlier ones.
    void writeAlarms(const QByteArray& alarms) {
        writeFile("alarm/NemuriScanAlarmInfo.xml", "<NemuriScanAlarmInfo>" + alarms + "</NemuriScanAlarmInfo>");
    }
    // Adds up the alarms inside all requests, so it grows if an alarm goes out twice, whether in
    // one request or in two. A request that was answered with an error counts as well.
    int alarmsSent() const {
        int count = 0;
        for (const auto& body : bodiesTo("velmoraapi/iot/sensor01/alart")) {
            count += int(body["statics_param"].size());
        }
        return count;
    }
};

// Of four alarms one goes out. The first is new and of a known kind; the second has the message
// 離床, which is no known kind; the third is already in the record; the fourth repeats the first.
TEST_F(Alarms, NewAlarmsOfKnownKindsGoOnceInOneRequestInDocumentOrder) {
    writeAlarms(alarm("2024-03-05 7:04:09", "SN1", "心拍増加") + alarm("2024-03-05 8:00:00", "SN1", "離床") +
                alarm("2024-03-05 9:00:00", "SN2", "離床検知") + alarm("2024-03-05 7:04:09", "SN1", "心拍増加"));
    // The key of an alarm is its date, rewritten with slashes and a two-digit hour, followed
    // directly by the serial number. "2024-03-05 9:00:00" of SN2 becomes "2024/03/05 09:00:00SN2".
    // A key in any other form would not be found and the alarm would be sent again.
    recordAlarmDates(context().database(), {QStringLiteral("2024/03/05 09:00:00SN2")});
    // A second, separate recording has to leave the key of SN2 in place.
    recordAlarmDates(context().database(), {QStringLiteral("unrelated")});
    writeFile("alarm/NemuriScanAlarmInfo.xml.old", "not looked at");

    const DeliveryCount count = awaitTask(runAlarmPass(services())).count;
    EXPECT_EQ(count.sent, 1);
    const Json bodies = bodiesTo("velmoraapi/iot/sensor01/alart");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["office_code"], "OF001");
    // The message is translated on the way: 心拍増加 in the file goes out as 心拍上昇 with the id "01".
    // The date has the same form as in the record key.
    EXPECT_EQ(bodies[0]["statics_param"].dump(),
              R"([{"sensor_id":"SN1","sensor_knd":"001","alert_date":"2024/03/05 07:04:09","alert_knd":"心拍上昇",)"
              R"("alert_knd_id":"01","alert_threshold":"1","alert_condition":"0"}])");
    EXPECT_FALSE(bodies[0]["accesstoken"].is_null());
    EXPECT_EQ(sentAlarmDates(context().database(), {QStringLiteral("2024/03/05 07:04:09SN1")}).size(), 1);
    // An alarm of an unknown kind is not marked as sent, although the pass has read it.
    EXPECT_EQ(sentAlarmDates(context().database(), {QStringLiteral("2024/03/05 08:00:00SN1")}).size(), 0);

    // The same file is scanned again. The key recorded by the first pass now holds back its alarm,
    // so the total stays at 1.
    awaitTask(runAlarmPass(services()));
    EXPECT_EQ(alarmsSent(), 1);
    EXPECT_TRUE(todayLog().contains("ALARM_INFO\n" + QString(46, '-') + "\nNew AlarmInfo not found.\n"));
}

// Alarms are recorded as sent only after the cloud has accepted them. Until then each pass finds
// them new and sends them again, and it reports them as failed without throwing.
TEST_F(Alarms, AnUploadWithoutAReplyLeavesTheAlarmsForTheNextScan) {
    writeAlarms(alarm("2024-03-05 7:04:09", "SN1", "呼吸低下") + alarm("2024-03-05 7:05:00", "SN1", "呼吸増加"));
    standin->queueFault("velmoraapi/iot/sensor01/alart", {{"status", 500}, {"body", "down"}});
    EXPECT_EQ(awaitTask(runAlarmPass(services())).count.failed, 2);
    // Two drops are queued for one pass, because a dropped connection leads to a second request
    // within the same pass. With a single drop that second request would succeed.
    standin->queueFault("velmoraapi/iot/sensor01/alart", {{"drop", true}});
    standin->queueFault("velmoraapi/iot/sensor01/alart", {{"drop", true}});
    EXPECT_EQ(awaitTask(runAlarmPass(services())).count.failed, 2);
    EXPECT_EQ(sentAlarmDates(context().database(), {QStringLiteral("2024/03/05 07:04:09SN1")}).size(), 0);

    EXPECT_EQ(awaitTask(runAlarmPass(services())).count.sent, 2);
    EXPECT_EQ(awaitTask(runAlarmPass(services())).count.sent, 0);
    // One request met the error status, two were dropped and one was accepted: 1 + 2 + 1 = 4. The
    // last pass had nothing left to send and made no request.
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/alart").size(), 4u);
}

TEST_F(Alarms, MalformedAlarmsAreSkippedWithAReasonAndTheRestGoes) {
    // The first alarm has slashes in its date where dashes are required, the second has no serial
    // number, and the third is complete but names its fields in another order.
    writeAlarms(
        alarm("2024/03/05 7:04:09", "SN1", "心拍低下") +
        "<Alarm><Date>2024-03-05 7:00:00</Date><Message>心拍低下</Message></Alarm>" +
        "<Alarm><SerialNumber>SN9</SerialNumber><Date>2024-03-05 6:00:00</Date><Message>心拍低下</Message></Alarm>");
    const DeliveryCount count = awaitTask(runAlarmPass(services())).count;
    EXPECT_EQ(count.sent, 1);
    EXPECT_EQ(count.skipped, 2);
    const QString log = todayLog();
    // Alarms are numbered from 1 within their file, and the message gives the date as it was read.
    EXPECT_TRUE(log.contains("AlarmInfo skipped alarm 1 of " + path("alarm/NemuriScanAlarmInfo.xml") +
                             ": its Date \"2024/03/05 7:04:09\" does not read as yyyy-MM-dd H:mm:ss"));
    EXPECT_TRUE(log.contains(": it has no SerialNumber"));
    // The serial number came before the date: the complete key is still recorded and found.
    EXPECT_EQ(sentAlarmDates(context().database(), {QStringLiteral("2024/03/05 06:00:00SN9")}).size(), 1);
    EXPECT_EQ(awaitTask(runAlarmPass(services())).count.sent, 0);
}

TEST_F(Alarms, TheTextOfAFieldIsReadAsTheDocumentTreeHoldsIt) {
    // White space alone is no text, however it is written; CDATA always is;
    // text in nested elements and around comments belongs to the field.
    writeAlarms(
        "<Alarm><Date>&#32;</Date><SerialNumber>SN0</SerialNumber><Message>離床検知</Message></Alarm>"
        "<Alarm>\n\t<Date>2024-03-05 7:04:09</Date><SerialNumber> <![CDATA[SN1]]><!-- c -->\u3000</SerialNumber>"
        "<Message>心拍低下</Message></Alarm>"
        "<Alarm><Date>2024-03-05 8:00:00</Date><SerialNumber>S<b>N<i>2</i></b> </SerialNumber>"
        "<Message><![CDATA[ ]]></Message></Alarm>"
        "<Alarm><Date>2024-03-05 9:00:00</Date><SerialNumber>SN3</SerialNumber><Message>離床検知</Message>"
        "<Message>&#x3000;</Message></Alarm>");
    // Alarm 1 is skipped, since its date is only a blank. In alarm 2 the blank and the ideographic
    // space U+3000 fall away and leave SN1. In alarm 3 the blank in CDATA is real text but names
    // no known kind, so the alarm is passed over without being counted as skipped. Alarm 4 keeps
    // its first message.
    const DeliveryCount count = awaitTask(runAlarmPass(services())).count;
    EXPECT_EQ(count.skipped, 1);
    EXPECT_TRUE(todayLog().contains("AlarmInfo skipped alarm 1 of " + path("alarm/NemuriScanAlarmInfo.xml") +
                                    ": its Date \"\" does not read as yyyy-MM-dd H:mm:ss"));
    const Json bodies = bodiesTo("velmoraapi/iot/sensor01/alart");
    ASSERT_EQ(bodies.size(), 1u);
    const Json& sent = bodies[0]["statics_param"];
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["sensor_id"], "SN1");
    EXPECT_EQ(sent[0]["alert_date"], "2024/03/05 07:04:09");
    EXPECT_EQ(sent[1]["sensor_id"], "SN3") << "an empty Message after a known one leaves the kind as it was";

    // A second document type declaration makes the file no alarm file at all.
    writeFile("alarm/NemuriScanAlarmInfo.xml",
              "<!DOCTYPE NemuriScanAlarmInfo><!DOCTYPE NemuriScanAlarmInfo>"
              "<NemuriScanAlarmInfo>" +
                  alarm("2024-03-05 10:00:00", "SN4", "離床検知") + "</NemuriScanAlarmInfo>");
    EXPECT_EQ(awaitTask(runAlarmPass(services())).count.sent, 0);
    // The alarm of SN4 is new and of a known kind, so it would have made a second request if the
    // file had been read.
    EXPECT_EQ(requestsTo("velmoraapi/iot/sensor01/alart").size(), 1u);
}

// The record is consulted alarm by alarm, and only for those that could be sent. The three alarms
// are placed so that the log shows how far the pass came.
TEST_F(Alarms, AFailingDatabaseEndsTheFileAtItsFirstAlarmOfAKnownKind) {
    // The message is a known kind but the date is unreadable, so this alarm is dropped before a
    // lookup in the record.
    const QByteArray malformed =
        "<Alarm><Date>soon</Date><SerialNumber>SN1</SerialNumber><Message>離床検知</Message></Alarm>";
    writeAlarms(malformed + alarm("2024-03-05 7:04:09", "SN1", "心拍低下") + malformed);
    context().setDatabase(nullptr, QStringLiteral("unable to open database file"));
    EXPECT_THROW(awaitTask(runAlarmPass(services())), std::runtime_error);
    // Alarm 1 needs no database and is skipped as usual. Alarm 2 is the first to need a lookup,
    // which throws, so alarm 3 is never reached and leaves no line.
    EXPECT_TRUE(todayLog().contains("AlarmInfo skipped alarm 1 of "));
    EXPECT_FALSE(todayLog().contains("AlarmInfo skipped alarm 3 of "));

    // Without an alarm to look up the database is not needed at all.
    writeAlarms(malformed + alarm("2024-03-05 7:04:09", "SN1", "unknown"));
    // Now the second alarm has an unknown kind. Nothing is looked up, and the pass ends normally
    // although the database is still missing.
    const DeliveryCount count = awaitTask(runAlarmPass(services())).count;
    EXPECT_EQ(count.skipped, 1);
    EXPECT_TRUE(todayLog().contains("New AlarmInfo not found."));
    EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/alart").empty());
}

TEST_F(Alarms, NoFolderOrForeignFilesSendNothing) {
    writeFile("alarm/NemuriScanAlarmInfo.xml", "<NemuriScanStateInfo><S/></NemuriScanStateInfo>");
    EXPECT_EQ(awaitTask(runAlarmPass(services())).count.sent, 0);
    // The name fits but the root element belongs to a state file. The file is refused once, and
    // the pass itself goes on without an error.
    EXPECT_EQ(todayLog().count("AlarmInfo skipped " + path("alarm/NemuriScanAlarmInfo.xml") +
                               ": not a readable alarm-info document"),
              1);
    context().prefs().setString(alarmFolderKey, path("missing"));
    EXPECT_THROW(awaitTask(runAlarmPass(services())), std::runtime_error);
    EXPECT_TRUE(requestsTo("velmoraapi/iot/sensor01/alart").empty());
}

// A file name cannot forge a log entry: its control characters are escaped
// wherever the log names it.
TEST_F(Alarms, ControlCharactersInFileNamesAreEscapedInTheLog) {
    // The name ends in NemuriScanAlarmInfo.xml, so the pass picks the file up. Ahead of that stand
    // a line feed, dashes like those the log puts between its entries, a carriage return and an
    // escape character.
    const QString forged = QStringLiteral("x\n----\r\x1b NemuriScanAlarmInfo.xml");
    writeFile(path("alarm/") + forged,
              "<NemuriScanAlarmInfo>" + alarm("2024-03-05 7:04:09", "SN1", "心拍低下") + "</NemuriScanAlarmInfo>");
    // The escaping is for the log alone. The file is still opened by its real name, and its alarm
    // is sent.
    EXPECT_EQ(awaitTask(runAlarmPass(services())).count.sent, 1);
    const QString log = todayLog();
    // The log must show a backslash followed by a letter or code, for instance the two characters
    // \n in place of a line break, so the whole name stays on one line.
    EXPECT_TRUE(log.contains("\nProcess file " + path("alarm/") + "x\\n----\\r\\x1b NemuriScanAlarmInfo.xml"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("\n----\r"));
}

}  // namespace
}  // namespace nocturna::testing
