/*
 * Runs a fixed list of Windows network commands through the platform channel and collects what
 * they print. runNetworkDiagnostics writes a log entry per command, while the source made by
 * rateLimitedDiagnostics joins them into one block and limits how often they run. Both take the
 * list from commands() and execute it through run(), which turns refusals and exceptions into
 * text, so one failing command does not stop the rest. On other platforms both end before running
 * anything.
 */
#include "app/diagnostics/network_diagnostics.h"

#include "app/cloud/cloud_client.h"
#include "app/context/app_context.h"
#include "app/logs/log_files.h"
#include "app/platform/seams.h"

#include <QDateTime>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace nocturna {
namespace {

const QString execHeader = QStringLiteral(">>>Exec Windows CMD: ");
const QString blockHeader = QStringLiteral("\n") + QString(9, QChar(0x2014)) + QStringLiteral("CMD INFO") +
                            QString(9, QChar(0x2014)) + QStringLiteral("\n");

// One diagnostic command; refusal says why it must not run.
struct Command {
    QString line;
    // Empty when the command may run. The line is filled in either way, because it heads the
    // logged text even of a refused command.
    std::optional<QString> refusal;
};

// The command line goes to the system's command interpreter, so only a host
// name made of letters, digits, hyphens and dots, or an IP address without a
// zone, may follow "nslookup ".
bool isPlainHost(const QString& host) {
    // Each label has 1 to 63 characters and starts and ends with a letter or digit; one trailing
    // dot is allowed. "my-host.example" passes, while "-host" does not and so cannot be taken for
    // an nslookup option.
    static const QRegularExpression hostName(QStringLiteral(
        R"(^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\.?$)"));
    // Checked before QHostAddress, which by itself also accepts a zone, as in "fe80::1%eth0".
    static const QRegularExpression addressCharacters(QStringLiteral(R"(^[0-9A-Fa-f:.]+$)"));
    if (host.size() <= 253 && hostName.match(host).hasMatch()) {
        return true;
    }
    // Dotted IPv4 addresses already match the host name pattern, so this branch matters for IPv6,
    // such as "::1".
    return addressCharacters.match(host).hasMatch() && !QHostAddress(host).isNull();
}

Command lookupCommand(const QString& baseUrl) {
    // The encoded form gives international names in ASCII, which the pattern can accept. A URL
    // without a host gives an empty text, which matches neither pattern and is refused.
    const QString host = QUrl(baseUrl).host(QUrl::FullyEncoded);
    Command command{QStringLiteral("nslookup ") + host, std::nullopt};
    if (!isPlainHost(host)) {
        command.refusal =
            QStringLiteral("refused: the base URL's host \"%1\" is not a plain host name or IP address").arg(host);
    }
    return command;
}

std::vector<Command> commands(const QString& baseUrl) {
    return {
        {QStringLiteral("ipconfig /all"), std::nullopt}, lookupCommand(baseUrl),
        {QStringLiteral("route print"), std::nullopt},   {QStringLiteral("netstat -oan"), std::nullopt},
        {QStringLiteral("tasklist /svc"), std::nullopt}, {QStringLiteral("arp -a"), std::nullopt},
    };
}

// What one command gave: its output, or the text of what went wrong.
struct Outcome {
    std::optional<QString> output;
    QString error;
};

// The command is taken by value so that the coroutine owns it while suspended. The result holds
// either an output or an error text; an empty output still counts as success.
QCoro::Task<Outcome> run(const Seams& seams, Command command) {
    Outcome outcome;
    if (command.refusal) {
        outcome.error = *command.refusal;
        co_return outcome;
    }
    try {
        QString output = co_await seams.channel().invokeString(QStringLiteral("exec"), command.line);
        outcome.output = std::move(output);
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

// In minutes; a configuration without the value counts as one minute.
qint64 cmdInfoInterval(const AppContext& context) { return context.configuration().cmdInfoInterval.value_or(1); }

// `lastRun`: when this source last ran the commands.
QCoro::Task<std::optional<QString>> diagnosticsBlock(const AppContext& context, const CloudClient& cloud,
                                                     std::shared_ptr<std::optional<QDateTime>> lastRun) {
    const Seams& seams = cloud.seams();
    if (!seams.platform().isWindows()) {
        co_return std::nullopt;
    }
    QString block = blockHeader;
    const QDateTime now = seams.clock().now();
    if (*lastRun) {
        // Whole minutes, rounded down, and an equal count still skips: with an interval of 1, a
        // run 119 seconds ago gives 1 and is skipped, while 120 seconds gives 2 and runs again.
        // The absolute value keeps a clock that was set back from blocking the commands until it
        // catches up.
        const qint64 elapsedMinutes = std::abs((*lastRun)->secsTo(now) / 60);
        if (elapsedMinutes <= cmdInfoInterval(context)) {
            co_return block + QStringLiteral("Last CMD running time: ") +
                (*lastRun)->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(", skip!");
        }
    }
    // Set before the commands run, so entries written meanwhile get the short block.
    *lastRun = now;
    const std::vector<Command> list = commands(cloud.baseUrl());
    for (const Command& command : list) {
        QString section = QStringLiteral("\n") + execHeader + command.line + '\n';
        const Outcome outcome = co_await run(seams, command);
        section += outcome.output ? *outcome.output : outcome.error;
        block += section;
    }
    co_return block;
}

}  // namespace

// Runs the commands one after another, with no rate limit, and leaves the last-run time of
// rateLimitedDiagnostics untouched.
QCoro::Task<> runNetworkDiagnostics(const CloudClient& cloud) {
    const Seams& seams = cloud.seams();
    if (!seams.platform().isWindows()) {
        co_return;
    }
    const std::vector<Command> list = commands(cloud.baseUrl());
    for (const Command& command : list) {
        QString text = execHeader + command.line + '\n';
        const Outcome outcome = co_await run(seams, command);
        if (outcome.output) {
            cloud.logs().write(text + *outcome.output, category::cmdExec);
        } else {
            cloud.logs().write(text + outcome.error, category::comExecError);
        }
    }
}

ErrorAppendix rateLimitedDiagnostics(const AppContext& context, const CloudClient& cloud) {
    auto lastRun = std::make_shared<std::optional<QDateTime>>();
    // The lambda is no coroutine itself: it passes the shared pointer by value into
    // diagnosticsBlock, so the time outlives the lambda if that is destroyed during a run. The
    // context and the client are held by reference only.
    return [&context, &cloud, lastRun] { return diagnosticsBlock(context, cloud, lastRun); };
}

}  // namespace nocturna
