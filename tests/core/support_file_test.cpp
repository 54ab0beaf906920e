/*
 * Covers the support file, a zip with configuration, folders, logs, record and connection state,
 * together with the parts it is built from. The small parts come first: the zip writer, the
 * masking of secrets and the summary of the record database. The SupportFile tests then fill a
 * home folder with known secrets, save the archive and search it for them. The connection check is
 * tested last against a simulated server, a closed port and a certificate that is not trusted.
 */
#include "app/support/support_file.h"
#include "app/cloud/cloud_client.h"
#include "app/config/preferences.h"
#include "app/record/record_file.h"
#include "app/record/sent_keys.h"
#include "app/support/connection_check.h"
#include "app/support/record_summary.h"
#include "app/support/secrets_in_text.h"
#include "app/support/stored_zip.h"
#include "tests/support/cloud_home.h"
#include "tests/support/zip_entries.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTcpServer>

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna::testing {
namespace {

using namespace std::chrono_literals;

// A std::map is ordered by its keys, so the names come out sorted, whatever order the archive has.
// Expected lists have to be written in that order.
QStringList namesOf(const std::map<QString, QByteArray>& entries) {
    QStringList names;
    for (const auto& [name, content] : entries) {
        names << name;
    }
    return names;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets the system pick a free port, notes its number and closes it again when the server object
// goes out of scope. A connection to it is then refused at once, with no waiting for a time limit.
int closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

TEST(StoredZip, ChecksumsAndEntriesReadBackAsWritten) {
    struct Crc {
        QByteArray bytes;
        quint32 crc;
    };
    // The digits 1 to 9 are the customary check input for CRC-32. The empty input gives 0, which
    // an empty entry in the archive relies on.
    for (const Crc& known :
         {Crc{"", 0}, Crc{"123456789", 0xCBF43926u}, Crc{"The quick brown fox jumps over the lazy dog", 0x414FA339u}}) {
        EXPECT_EQ(zipCrc32(known.bytes), known.crc) << known.bytes.toStdString();
    }

    StoredZip zip(QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
    zip.add(QStringLiteral("version.txt"), "Ver 0.9.2\n");
    zip.add(QStringLiteral("logs/日誌.log"), QByteArray());
    // The length 4 is given because the first byte is zero and would end the string. The last two
    // bytes are the letters PK, with which zip headers begin, so entries have to be found by their
    // sizes and not by searching for that mark.
    zip.add(QStringLiteral("binary.bin"), QByteArray("\x00\xff\x50\x4b", 4));
    const std::map<QString, QByteArray> entries = unzipStored(zip.finished());
    EXPECT_EQ(entries, (std::map<QString, QByteArray>{{QStringLiteral("binary.bin"), QByteArray("\x00\xff\x50\x4b", 4)},
                                                      {QStringLiteral("logs/日誌.log"), QByteArray()},
                                                      {QStringLiteral("version.txt"), "Ver 0.9.2\n"}}));
}

TEST(SecretsInText, HidesTheValuesOfSecretKeysAndEveryKnownValue) {
    SecretsInText secrets;
    secrets.addKnownValue(QStringLiteral("山田 花子"));
    secrets.addKnownValue(QStringLiteral("x"));  // one character: not taken
    struct Case {
        QString text;
        QString masked;
    };
    // Keys match without regard to case and only as whole words: "Token" is masked, "tokens" and
    // "password" are not. An escaped quote does not end a value, so a\"b disappears entirely. A
    // number becomes a quoted mask, which keeps the JSON valid. In the form
    // id=u&pw=p%40ss&token=abc x a value ends at the ampersand or the blank, so the x stays.
    const std::vector<Case> cases = {
        {R"({"id":"u","pw":"p@ss"})", R"({"id":"u","pw":"******"})"},
        {R"({"Token" : "a\"b", "n":1})", R"({"Token" : "******", "n":1})"},
        {R"([{"ACCESSTOKEN":"t1"},{"sensor_uname":"S","sensor_rname":"東棟 2"}])",
         R"([{"ACCESSTOKEN":"******"},{"sensor_uname":"******","sensor_rname":"******"}])"},
        {R"({"pw":12345})", R"({"pw":"******"})"},
        {QStringLiteral("id=u&pw=p%40ss&token=abc x"), QStringLiteral("id=u&pw=******&token=****** x")},
        {QStringLiteral("echo: 山田 花子 did not sleep; axis x"), QStringLiteral("echo: ****** did not sleep; axis x")},
        {QStringLiteral("password=kept tokens=kept"), QStringLiteral("password=kept tokens=kept")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(secrets.masked(c.text), c.masked) << c.text.toStdString();
    }
}

TEST(RecordSummary, CountsEveryTableAndTheLatestEndsWithoutTouchingTheFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("nocturna.db"));
    {
        // The inner block closes the connection before the bytes are read, so that no open write
        // can change the file between the two comparisons.
        SQLite::Database database(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        createRecordTables(database);
        database.exec("INSERT INTO SaveFileName VALUES ('a_NemuriScan/1.csv'), ('a_NemuriScan/2.csv')");
        database.exec("CREATE TABLE SyncOutcome (pass TEXT, finishedAt TEXT)");
        // The passes are mixed and not sorted by time. For alarmsAndLogs 09:55 has to win over
        // 09:00; timestamps in this form sort as text in the same order as in time.
        database.exec(
            "INSERT INTO SyncOutcome VALUES ('alarmsAndLogs', '2024-03-05T09:00:00'), "
            "('stateInfo', '2024-03-05T09:30:00'), ('alarmsAndLogs', '2024-03-05T09:55:00')");
        // A name that would end a badly quoted statement early.
        database.exec(R"(CREATE TABLE "odd"" name; DROP TABLE SaveFileName" (x))");
    }
    const QByteArray before = fileBytes(path);

    const QString summary = recordSummary(path);
    // Two rows here also show that the odd table name below was not run as a statement, which
    // would have dropped this table.
    EXPECT_TRUE(summary.contains(QStringLiteral("SaveFileName: 2 row(s)\n"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("SaveAlarmDate: 0 row(s)\n"))) << summary.toStdString();
    EXPECT_TRUE(
        summary.contains(QStringLiteral("SyncOutcome: 3 row(s)\n"
                                        "  latest end of alarmsAndLogs: 2024-03-05T09:55:00\n"
                                        "  latest end of stateInfo: 2024-03-05T09:30:00\n")))
        << summary.toStdString();
    // Inside a quoted name two double quotes stand for one, so the table is listed with a single
    // quote in its name.
    EXPECT_TRUE(summary.contains(QStringLiteral("odd\" name; DROP TABLE SaveFileName: 0 row(s)\n")))
        << summary.toStdString();
    // Identical bytes before and after mean that the summary reads the database without writing to
    // it.
    EXPECT_EQ(fileBytes(path), before);
    // A missing file is reported in the text and does not throw, so the other parts of a support
    // file can still be gathered.
    EXPECT_TRUE(recordSummary(folder.filePath(QStringLiteral("missing.db"))).contains(QStringLiteral("no such file")));
}

// Keeps the secrets as constants, so that the set-up can plant them in several places and the
// tests can look for the same strings.
class SupportFile : public TempHome {
protected:
    static constexpr const char* password = "Pa55-w0rd!";
    static constexpr const char* loginToken = "login-tok-8f3a91";
    static constexpr const char* accessToken = "access-tok-77c2e0";
    static constexpr const char* residentName = "山田 花子";
    static constexpr const char* roomNote = "東棟 個室 車椅子";

    // A configuration with a password, a state folder naming a resident, a
    // log folder whose logs hold secrets, and a record: everything the
    // support file reads.
    void SetUp() override {
        TempHome::SetUp();
        // The port is closed, so the connection check inside the support file ends quickly, and
        // with a refusal that can be predicted.
        cloud().setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
        writeConfig(QByteArray(R"({"id":"office-user","pw":")") + password +
                    R"(","officeCode":"OF001","toSleepThreshold":3})");
        // The tokens are set directly, without a sign-in, because no server is listening.
        cloud().tokenModel = GetTokenModel(QString::fromLatin1(loginToken), QString::fromLatin1(accessToken));

        const QString state = makeFolder(QStringLiteral("state"));
        writeFile(state + QStringLiteral("/NemuriScanStateInfo.xml"),
                  QByteArray("<NemuriScanStateInfo><Sensor><SerialNumber>S1</SerialNumber><Name>") + residentName +
                      "</Name><Memo>" + roomNote + "</Memo></Sensor></NemuriScanStateInfo>");
        // One folder exists and the other does not, so the folder check has both cases to report.
        context().prefs().setString(stateFolderKey, state);
        context().prefs().setString(alarmFolderKey, path(QStringLiteral("gone")));

        // Today is 2024-03-05: the logs of 02-28 to 03-05 go in.
        writeFile(QStringLiteral("logs/2024-03-05.log"),
                  QByteArray("API Request: velmoraapi/token\nParams:\n{\"id\":\"office-user\",\"pw\":\"") + password +
                      "\"}\nResponse:\n{\"token\":\"" + loginToken + "\",\"accesstoken\":\"" + accessToken +
                      "\"}\nsensor_uname=" + residentName + "&sensor_rname=" + roomNote + "\n");
        // Here the secrets stand in running text, with no key beside them. They can be found only
        // by their values, which have to be known from the tokens in memory and from the state
        // file.
        writeFile(QStringLiteral("logs/2024-03-05-error.log"), QByteArray("first 200 characters: <html>you sent ") +
                                                                   residentName + ", " + roomNote + " with Bearer " +
                                                                   accessToken + "</html>\n");
        // The oldest day that still goes in. 2024 is a leap year, so 02-28, 02-29 and 03-01 to
        // 03-05 make seven days, and 02-27 would be the eighth.
        writeFile(QStringLiteral("logs/2024-02-28-network.log"), "ping\n");
        writeFile(QStringLiteral("logs/2024-02-27.log"), "eight days ago\n");
        writeFile(QStringLiteral("logs/2024-03-06.log"), "tomorrow\n");
        writeFile(QStringLiteral("logs/notes.txt"), "not a log file\n");

        const std::unique_ptr<SQLite::Database> record = openRecordConnection(recordFilePath(*platform));
        createRecordTables(*record);
        record->exec("INSERT INTO SaveAlarmDate VALUES ('2024/03/05 09:00:00S1')");
    }

    // The sources stay alive as a local variable until awaitTask has returned, so the task can use
    // them for its whole run.
    QString save(const QString& target) {
        const SupportSources sources{context(), logs(), cloud(), seams()};
        return awaitTask(saveSupportFile(sources, target));
    }
};

TEST_F(SupportFile, HoldsItsItemsAndNoPasswordTokenOrResidentAnywhere) {
    const QString written = save(makeFolder(QStringLiteral("out")));
    // The target is a folder, so the file name is made from the clock: 2024-03-05 10:00:00 becomes
    // 20240305-100000.
    EXPECT_EQ(written, path(QStringLiteral("out/nocturna-support-20240305-100000.zip")));

    const std::map<QString, QByteArray> entries = unzipStoredFile(written);
    // The error log sorts ahead of the plain one because the hyphen comes before the dot. The logs
    // of 02-27 and 03-06 and notes.txt are absent.
    EXPECT_EQ(namesOf(entries), (QStringList{"configuration.txt", "connection.txt", "folder-check.txt", "folders.txt",
                                             "logs/2024-02-28-network.log", "logs/2024-03-05-error.log",
                                             "logs/2024-03-05.log", "record.txt", "system.txt", "version.txt"}));

    // The entries are stored uncompressed, so a secret would be visible in the raw bytes too.
    // Searching them covers names and headers as well as contents.
    const QByteArray archive = fileBytes(written);
    for (const QByteArray& secret : {QByteArray(password), QByteArray(loginToken), QByteArray(accessToken),
                                     QByteArray(residentName), QByteArray(roomNote)}) {
        EXPECT_FALSE(archive.contains(secret)) << secret.toStdString();
        for (const auto& [name, content] : entries) {
            EXPECT_FALSE(content.contains(secret)) << name.toStdString() << " holds " << secret.toStdString();
        }
    }

    // entries.at throws if a name is missing, so a lost entry ends the test instead of reading as
    // empty text.
    const auto text = [&entries](const char* name) { return QString::fromUtf8(entries.at(QString::fromLatin1(name))); };
    EXPECT_TRUE(text("version.txt").startsWith(QStringLiteral("nocturna Ver 0.9.2\n")));
    EXPECT_TRUE(text("configuration.txt").contains(QStringLiteral(R"("id":"office-user","pw":"******")")));
    EXPECT_TRUE(text("folders.txt").contains(QStringLiteral("stateFolderKey -> ") + path(QStringLiteral("state"))));
    // A preference that was never set is listed as (none) and not left out.
    EXPECT_TRUE(text("folders.txt").contains(QStringLiteral("logFolderKey -> (none)")));
    EXPECT_TRUE(text("folder-check.txt").contains(QStringLiteral("gone\n  exists: no\n")))
        << text("folder-check.txt").toStdString();
    EXPECT_TRUE(text("folder-check.txt").contains(QStringLiteral("state\n  exists: yes\n  files: 1\n")));
    EXPECT_TRUE(text("record.txt").contains(QStringLiteral("SaveAlarmDate: 1 row(s)")));
    // A server that cannot be reached is a finding for the report, and the archive is written all
    // the same.
    EXPECT_TRUE(text("connection.txt").contains(QStringLiteral("the server did not answer")))
        << text("connection.txt").toStdString();
    EXPECT_TRUE(text("logs/2024-03-05.log").contains(QStringLiteral("\"token\":\"******\"")));
}

TEST_F(SupportFile, ATargetThatIsNoFolderIsTheFileAndOneThatCannotBeWrittenIsNamedInTheError) {
    // No folder has this path, so it is taken as the file itself and no name is added.
    const QString chosen = path(QStringLiteral("for-support.zip"));
    EXPECT_EQ(save(chosen), chosen);
    EXPECT_NO_THROW(unzipStoredFile(chosen));

    const QString unreachable = path(QStringLiteral("no-such-folder/support.zip"));
    // The error has to carry the path the user chose, so its text is examined and not only its
    // type.
    try {
        save(unreachable);
        ADD_FAILURE() << "a support file was written into a folder that does not exist";
    } catch (const SupportFileError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(unreachable)) << error.what();
    }
    EXPECT_FALSE(QFile::exists(unreachable));
}

class ConnectionCheck : public CloudHome {
protected:
    // The stop object is passed as a QPointer, which turns null if the object is destroyed while
    // the check is still running.
    QString check() {
        return awaitTask(checkConnection(cloud().baseUrl(), 5s, QPointer<RequestsStop>(&cloud().requestsStop())));
    }
};

TEST_F(ConnectionCheck, SaysWhereItTalksAndHowThePlainRequestEnded) {
    const QString answered = check();
    EXPECT_TRUE(answered.startsWith(QStringLiteral("base URL -> ") + cloud().baseUrl() +
                                    QStringLiteral("\nsystem proxy -> no proxy\n")))
        << answered.toStdString();
    EXPECT_TRUE(answered.contains(QStringLiteral("GET ") + cloud().baseUrl() +
                                  QStringLiteral("\nthe server answered: HTTP 200 OK\nTLS errors: none\n")))
        << answered.toStdString();
    // One plain request of the base URL, without a body: no login, no token.
    const nlohmann::ordered_json received = standin->requests();
    ASSERT_EQ(received.size(), 1u) << received.dump();
    // The simulated server notes paths without the leading slash, so a request of the base URL
    // alone has an empty path.
    EXPECT_EQ(received[0]["path"], "") << received.dump();
    EXPECT_EQ(received[0]["body_bytes"], 0) << received.dump();

    // The same check against a closed port: the failure comes back as part of the text, and no
    // exception is thrown.
    cloud().setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    EXPECT_TRUE(check().contains(QStringLiteral("the server did not answer: Connection refused")));
}

TEST_F(ConnectionCheck, NamesTheTlsErrorOfAnUntrustedCertificate) {
    // The certificate is made with the openssl command, so the test is skipped, not failed, where
    // that is not installed.
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
    const std::string cert = path("cert.pem").toStdString();
    const std::string key = path("key.pem").toStdString();
    // Makes a self-signed certificate that is valid for one day. The key has no passphrase, so the
    // server can load it without asking for one.
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                           " -out " + cert + " >/dev/null 2>&1")
                              .c_str()),
              0);
    sim::CloudStandinOptions options;
    options.https = true;
    options.certFile = cert;
    options.keyFile = key;
    startStandin(options);
    const QString answered = check();
    // The refused certificate ends the connection before an HTTP reply, so the text says that
    // there was no answer and gives the TLS error as the reason.
    EXPECT_TRUE(answered.contains(QStringLiteral("the server did not answer"))) << answered.toStdString();
    EXPECT_TRUE(answered.contains(QStringLiteral("TLS errors: The certificate is self-signed")))
        << answered.toStdString();
}

}  // namespace
}  // namespace nocturna::testing
