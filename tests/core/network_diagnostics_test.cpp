#include "app/diagnostics/network_diagnostics.h"
#include "app/context/app_context.h"

#include "app/cloud/cloud_client.h"
#include "app/logs/log_files.h"
#include "tests/support/await_task.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

namespace nocturna {
namespace {

using testing::awaitTask;
using testing::FakeChannel;
using testing::TempHome;

const QString blockHeader = QStringLiteral("\n—————————CMD INFO—————————\n");

class NetworkDiagnostics : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        platform->windows = true;
        seams().setChannel(channel);
        channel->answer = [](const QString&, const QString& line) { return QStringLiteral("out of ") + line + '\n'; };
        cloud().setBaseUrl(QStringLiteral("https://api.example.com:8443/base/"));
        setInterval(std::nullopt);
        appendix = rateLimitedDiagnostics(context(), cloud());
    }

    void setInterval(std::optional<qint64> minutes) {
        Configuration config;
        config.cmdInfoInterval = minutes;
        context().setConfiguration(config);
    }

    std::optional<QString> block() { return awaitTask(appendix()); }

    ErrorAppendix appendix;

    QString windowsLog(const QString& suffix) const {
        return testing::readText(logFolder() + '/' + clock->now().toString(QStringLiteral("yyyy-MM-dd")) + suffix +
                                 QStringLiteral(".log"));
    }

    // The entries of one log file as (category, text) pairs.
    std::vector<std::pair<QString, QString>> entries(const QString& suffix) const {
        const QString rule = QString(46, QChar('-')) + '\n';
        std::vector<std::pair<QString, QString>> result;
        const QStringList parts = windowsLog(suffix).split(rule);
        for (int i = 1; i + 1 < parts.size(); i += 2) {
            result.emplace_back(parts[i].section(QStringLiteral("    "), 1).trimmed(), parts[i + 1].chopped(1));
        }
        return result;
    }

    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
};

const QStringList expectedCalls = {
    QStringLiteral("exec ipconfig /all"), QStringLiteral("exec nslookup api.example.com"),
    QStringLiteral("exec route print"),   QStringLiteral("exec netstat -oan"),
    QStringLiteral("exec tasklist /svc"), QStringLiteral("exec arp -a"),
};

TEST_F(NetworkDiagnostics, DoesNothingOffWindows) {
    platform->windows = false;
    awaitTask(runNetworkDiagnostics(cloud()));
    EXPECT_EQ(block(), std::nullopt);
    EXPECT_TRUE(channel->calls.isEmpty());
    EXPECT_EQ(windowsLog(QStringLiteral("-network")), QString());
    EXPECT_EQ(windowsLog(QStringLiteral("-error")), QString());
}

TEST_F(NetworkDiagnostics, LogsEachCommandsOutputInOrder) {
    awaitTask(runNetworkDiagnostics(cloud()));
    EXPECT_EQ(channel->calls, expectedCalls);
    const auto logged = entries(QStringLiteral("-network"));
    ASSERT_EQ(logged.size(), 6u);
    for (std::size_t i = 0; i < logged.size(); ++i) {
        const QString line = expectedCalls[int(i)].mid(5);
        EXPECT_EQ(logged[i].first, QStringLiteral("CMD_EXEC"));
        EXPECT_EQ(logged[i].second,
                  QStringLiteral(">>>Exec Windows CMD: ") + line + QStringLiteral("\nout of ") + line + '\n');
    }
    EXPECT_EQ(windowsLog(QStringLiteral("-error")), QString());
}

TEST_F(NetworkDiagnostics, AFailingCommandIsLoggedAsAnErrorOnly) {
    channel->answer = [](const QString&, const QString& line) {
        if (line == QStringLiteral("route print")) {
            throw ChannelError(QStringLiteral("exec-failed"), QStringLiteral("popen() failed!"));
        }
        return QStringLiteral("ok");
    };
    awaitTask(runNetworkDiagnostics(cloud()));
    const auto errors = entries(QStringLiteral("-error"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, QStringLiteral("COM_EXEC_ERROR"));
    EXPECT_EQ(errors[0].second,
              QStringLiteral(">>>Exec Windows CMD: route print\nPlatformException(exec-failed, popen() failed!)"));
    const auto outputs = entries(QStringLiteral("-network"));
    ASSERT_EQ(outputs.size(), 5u);
    for (const auto& [category, text] : outputs) {
        EXPECT_FALSE(text.contains(QStringLiteral("route print"))) << text.toStdString();
    }
}

TEST_F(NetworkDiagnostics, WithoutThePluginEveryCommandIsAnError) {
    seams().setChannel(std::make_shared<MissingPluginChannel>());
    awaitTask(runNetworkDiagnostics(cloud()));
    const auto errors = entries(QStringLiteral("-error"));
    ASSERT_EQ(errors.size(), 6u);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].first, QStringLiteral("COM_EXEC_ERROR"));
        EXPECT_TRUE(
            errors[i].second.startsWith(QStringLiteral(">>>Exec Windows CMD: ") + expectedCalls[int(i)].mid(5)));
        EXPECT_TRUE(errors[i].second.contains(QStringLiteral("No implementation found for method exec")));
    }
    EXPECT_EQ(windowsLog(QStringLiteral("-network")), QString());
}

TEST_F(NetworkDiagnostics, BlockHoldsEverySectionAndErrorTextsInPlaceOfOutput) {
    channel->answer = [](const QString&, const QString& line) {
        if (line == QStringLiteral("arp -a")) {
            throw ChannelError(QStringLiteral("exec-failed"), QStringLiteral("popen() failed!"));
        }
        return line == QStringLiteral("ipconfig /all") ? QStringLiteral("Windows IP 構成\n") : QString();
    };
    EXPECT_EQ(
        block(),
        blockHeader + QStringLiteral("\n>>>Exec Windows CMD: ipconfig /all\nWindows IP 構成\n"
                                     "\n>>>Exec Windows CMD: nslookup api.example.com\n"
                                     "\n>>>Exec Windows CMD: route print\n"
                                     "\n>>>Exec Windows CMD: netstat -oan\n"
                                     "\n>>>Exec Windows CMD: tasklist /svc\n"
                                     "\n>>>Exec Windows CMD: arp -a\nPlatformException(exec-failed, popen() failed!)"));
    EXPECT_TRUE(windowsLog(QStringLiteral("-error")).isEmpty());
}

TEST_F(NetworkDiagnostics, RateLimitRunsTheCommandsAtMostOncePerInterval) {
    struct Case {
        const char* name;
        std::optional<qint64> interval;
        qint64 secondsLater;
        bool runsAgain;
    };
    const Case cases[] = {
        {"30 s, default interval", std::nullopt, 30, false},
        {"119 s, default interval", std::nullopt, 119, false},
        {"120 s, default interval", std::nullopt, 120, true},
        {"2 min 5 s, default interval", std::nullopt, 125, true},
        {"clock set back 2 min 5 s", std::nullopt, -125, true},
        {"clock set back 30 s", std::nullopt, -30, false},
        {"interval 0, same minute", 0, 59, false},
        {"interval 0, a full minute", 0, 60, true},
        {"interval 5, 5 min 59 s", 5, 359, false},
        {"interval 5, 6 min", 5, 360, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        appendix = rateLimitedDiagnostics(context(), cloud());
        setInterval(c.interval);
        channel->calls.clear();
        clock->current = QDateTime(QDate(2024, 3, 5), QTime(10, 0, 7));
        const std::optional<QString> first = block();
        ASSERT_TRUE(first.has_value());
        EXPECT_TRUE(first->startsWith(blockHeader + QStringLiteral("\n>>>Exec Windows CMD: ipconfig /all\n")));
        clock->advanceSeconds(c.secondsLater);
        const std::optional<QString> second = block();
        if (c.runsAgain) {
            EXPECT_EQ(second, first);
            EXPECT_EQ(channel->calls.size(), 12);
        } else {
            EXPECT_EQ(second, blockHeader + QStringLiteral("Last CMD running time: 2024-03-05 10:00:07, skip!"));
            EXPECT_EQ(channel->calls.size(), 6);
        }
    }
}

TEST_F(NetworkDiagnostics, ABlockRequestedWhileTheCommandsRunIsSkipped) {
    std::optional<QString> nested;
    channel->answer = [this, &nested](const QString&, const QString& line) {
        if (line == QStringLiteral("ipconfig /all")) {
            nested = block();
        }
        return QStringLiteral("ok");
    };
    EXPECT_TRUE(block().has_value());
    EXPECT_EQ(nested, blockHeader + QStringLiteral("Last CMD running time: 2024-03-05 10:00:00, skip!"));
}

TEST_F(NetworkDiagnostics, ApiErrorEntriesCarryTheBlockOrTheSkipNote) {
    logs().write(QStringLiteral("first failure"), category::apiError);
    clock->advanceSeconds(30);
    logs().write(QStringLiteral("second failure"), category::apiError);
    logs().finish(std::chrono::seconds(5));
    const auto errors = entries(QStringLiteral("-error"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].second.startsWith(QStringLiteral("first failure") + blockHeader +
                                            QStringLiteral("\n>>>Exec Windows CMD: ipconfig /all\nout of ipconfig")));
    EXPECT_TRUE(errors[0].second.endsWith(QStringLiteral(">>>Exec Windows CMD: arp -a\nout of arp -a\n")));
    EXPECT_EQ(errors[1].second, QStringLiteral("second failure") + blockHeader +
                                    QStringLiteral("Last CMD running time: 2024-03-05 10:00:00, skip!"));
}

TEST_F(NetworkDiagnostics, LookupNamesTheBaseUrlHostOnlyWhenItIsPlain) {
    struct Case {
        const char* baseUrl;
        const char* lookup;  // nullptr: refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:18080/", "nslookup 127.0.0.1"},
        {"https://cloud-2.example.co.jp/api/", "nslookup cloud-2.example.co.jp"},
        {"https://[2001:db8::1]:443/", "nslookup 2001:db8::1"},
        {"https://user:secret@host.example/", "nslookup host.example"},
        {"https://bücher.example/", "nslookup xn--bcher-kva.example"},
        {"https://a%26calc.example/", nullptr},
        {"https://-bad-.example/", nullptr},
        {"file:///C:/share/", nullptr},
        {"https://[fe80::1%25eth0]/", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseUrl);
        cloud().setBaseUrl(QString::fromUtf8(c.baseUrl));
        channel->calls.clear();
        const QString logBefore = windowsLog(QStringLiteral("-error"));
        awaitTask(runNetworkDiagnostics(cloud()));
        const QString newErrors = windowsLog(QStringLiteral("-error")).mid(logBefore.size());
        if (c.lookup) {
            EXPECT_EQ(channel->calls.value(1), QStringLiteral("exec ") + QString::fromUtf8(c.lookup));
            EXPECT_TRUE(newErrors.isEmpty());
        } else {
            EXPECT_EQ(channel->calls.size(), 5);
            for (const QString& call : channel->calls) {
                EXPECT_FALSE(call.contains(QStringLiteral("nslookup")));
            }
            EXPECT_TRUE(newErrors.contains(QStringLiteral("is not a plain host name or IP address")));
            EXPECT_FALSE(newErrors.contains(QStringLiteral("secret")));
        }
    }
}

}  // namespace
}  // namespace nocturna
