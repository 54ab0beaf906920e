/*
 * Loads the real plugin into a fresh engine for each fixture test and calls it over its method
 * channel. Most tests go through exec(), which builds on attempt() and expects no channel error;
 * tests that care about the kind of reply use the channel's invoke() and look at the raw answer.
 * The character type locale belongs to the whole process, so the fixture sets it before loading
 * and puts it back afterwards. The last test covers an engine that has no plugin.
 */
#include "host/runner/engine_method_channel.h"
#include "host/runner/plugin_loader.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/utsname.h>
#include <clocale>

namespace nocturna {
namespace {

using host_engine::MethodReply;
using host_engine::Value;
using testing::awaitTask;

// A call's output, or the channel error it failed with.
struct Outcome {
    // Stays empty when the call fails, so an empty output alone does not prove success; code and
    // message tell the two apart.
    QString output;
    std::optional<QString> code;
    std::optional<QString> message;
};

// Waits for the call to finish and turns a ChannelError into data. Other exceptions pass through
// and fail the test.
Outcome attempt(EngineMethodChannel& channel, const QString& method, const QString& argument) {
    Outcome outcome;
    try {
        outcome.output = awaitTask(channel.invokeString(method, argument));
    } catch (const ChannelError& error) {
        outcome.code = error.code();
        outcome.message = error.message();
    }
    return outcome;
}

// The real kivrin_plugin registered on a fresh engine, in a UTF-8 locale so
// the command output's character set is known.
class RunnerWithPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string at once, because the next setlocale call may overwrite the storage
        // this pointer refers to.
        savedLocale = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        loadKivrinPlugin(*engine, QStringLiteral(KIVRIN_PLUGIN_DIR));
    }
    void TearDown() override { std::setlocale(LC_CTYPE, savedLocale.c_str()); }

    // A channel error is recorded as a test failure but does not stop the test; the caller then
    // gets an empty string.
    QString exec(const QString& commandLine) {
        const Outcome outcome = attempt(channel, QStringLiteral("exec"), commandLine);
        EXPECT_EQ(outcome.message, std::nullopt);
        return outcome.output;
    }

    std::string savedLocale;
    // Must stay declared before the channel, whose initializer uses it: members are initialized in
    // the order of declaration.
    std::shared_ptr<host_engine::Engine> engine = std::make_shared<host_engine::Engine>();
    EngineMethodChannel channel{engine};
};

TEST_F(RunnerWithPlugin, ExecAnswersTheCommandsOutputAsUtf8) {
    // The shell's printf turns the octal escapes into bytes, which keeps the command line itself
    // plain ASCII: \346\227\245 is E6 97 A5, the UTF-8 form of 日.
    EXPECT_EQ(exec(QStringLiteral("printf '\\346\\227\\245\\346\\234\\254 caf\\303\\251\\nline 2\\n'")),
              QStringLiteral("日本 café\nline 2\n"));
    EXPECT_EQ(exec(QStringLiteral("true")), QString());
    EXPECT_EQ(exec(QStringLiteral("echo only-stderr >&2; exit 4")), QString());
}

TEST_F(RunnerWithPlugin, OutputInTheLocalesCharacterSetArrivesAsUtf8) {
    // SetUp has already loaded the plugin under C.UTF-8, so the locale changes between loading and
    // the call. TearDown restores the locale saved before either setting.
    std::setlocale(LC_CTYPE, "C");
    // The plain C locale names ASCII; UTF-8 output is kept as it is.
    EXPECT_EQ(exec(QStringLiteral("printf 'caf\\303\\251'")), QStringLiteral("café"));
}

TEST_F(RunnerWithPlugin, PlatformVersionNamesTheSystem) {
    struct utsname name {};
    ASSERT_EQ(uname(&name), 0);
    // This method needs no argument, but invokeString passes one; the answer must not depend on
    // it.
    const Outcome outcome = attempt(channel, QStringLiteral("getPlatformVersion"), QStringLiteral("ignored"));
    EXPECT_EQ(outcome.output, QString::fromUtf8(name.sysname) + ' ' + QString::fromUtf8(name.release));
}

TEST_F(RunnerWithPlugin, OnlyTheExactMethodNamesAreImplemented) {
    // Wrong case, an extra or a missing letter and an empty name must all miss. Each is tried
    // twice: invoke() shows the notImplemented reply itself, and attempt() shows the error that
    // invokeString makes of it.
    for (const char* method : {"Exec", "exec2", "exe", "EXEC", "getplatformversion", ""}) {
        SCOPED_TRACE(method);
        const MethodReply reply = awaitTask(channel.invoke(QString::fromUtf8(method), Value(std::string("echo hi"))));
        EXPECT_EQ(reply.kind, MethodReply::Kind::notImplemented);
        const Outcome outcome = attempt(channel, QString::fromUtf8(method), QStringLiteral("echo hi"));
        EXPECT_TRUE(
            outcome.message.value_or(QString()).startsWith(QStringLiteral("No implementation found for method")));
    }
}

TEST_F(RunnerWithPlugin, ExecWithoutAStringArgumentGetsAnErrorAnswer) {
    // Covers a null, a number and a list that merely contains a string.
    for (const Value& argument : {Value(), Value(std::int32_t(5)), Value(host_engine::ValueList{Value("ls")})}) {
        const MethodReply reply = awaitTask(channel.invoke(QStringLiteral("exec"), argument));
        EXPECT_EQ(reply.kind, MethodReply::Kind::error);
        EXPECT_EQ(reply.code, "bad-argument");
    }
    EXPECT_EQ(exec(QStringLiteral("echo still-serving")), QStringLiteral("still-serving\n"));
}

// The command line is taken by value so that the coroutine keeps its own copy while suspended. The
// channel and the list are only pointed to and must outlive the task.
QCoro::Task<> record(EngineMethodChannel* channel, QString commandLine, QStringList* finished) {
    const QString output = co_await channel->invokeString(QStringLiteral("exec"), commandLine);
    finished->append(output.trimmed());
}

TEST_F(RunnerWithPlugin, CallsFromTwoCallersAreServedOneAfterAnotherInArrivalOrder) {
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace"));
    QStringList finished;
    // If the second command could start while the first sleeps, its lines
    // would land between the first one's.
    auto first = record(
        &channel, QStringLiteral("echo a-start >> '%1'; sleep 0.3; echo a-end >> '%1'; echo A").arg(trace), &finished);
    // A QCoro task starts running when it is called, so both requests are under way before either
    // is awaited.
    auto second =
        record(&channel, QStringLiteral("echo b-start >> '%1'; echo b-end >> '%1'; echo B").arg(trace), &finished);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    // The list shows the order in which answers came back; the trace file read next shows the
    // order in which the commands really ran.
    EXPECT_EQ(finished, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(exec(QStringLiteral("cat '%1'").arg(trace)), QStringLiteral("a-start\na-end\nb-start\nb-end\n"));
}

TEST_F(RunnerWithPlugin, TheEventLoopKeepsRunningWhileACommandRuns) {
    QTemporaryDir dir;
    const QString flag = dir.filePath(QStringLiteral("flag"));
    // The command waits (for at most 20 s) for a file that only the event
    // loop creates; a blocked loop makes it answer "timed out".
    QTimer::singleShot(0, [flag] { QFile(flag).open(QIODevice::WriteOnly); });
    // The timer can fire only once exec() is waiting and events are processed. The file is tested
    // again after the loop because the loop also ends when its rounds run out.
    EXPECT_EQ(exec(QStringLiteral("i=0; while [ ! -e '%1' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done; "
                                  "[ -e '%1' ] && echo seen || echo timed out")
                       .arg(flag)),
              QStringLiteral("seen\n"));
}

// Loading from an empty folder must throw, and a call on an engine without the plugin must end as
// a channel error rather than hang or return an empty output.
TEST(RunnerWithoutPlugin, LoadingFailsWithTheReasonAndCallsFail) {
    QTemporaryDir empty;
    try {
        auto engine = std::make_shared<host_engine::Engine>();
        loadKivrinPlugin(*engine, empty.path());
        // Reached only if loading did not throw.
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& error) {
        // Only the start of the message is fixed; the reason that follows it is left open.
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("cannot load kivrin_plugin from ")))
            << error.what();
    }
    EngineMethodChannel channel(std::make_shared<host_engine::Engine>());
    const Outcome outcome = attempt(channel, QStringLiteral("exec"), QStringLiteral("echo hi"));
    EXPECT_EQ(outcome.code, QStringLiteral("channel-error"));
    EXPECT_EQ(outcome.message, QStringLiteral("No implementation found for method exec on channel kivrin"));
}

}  // namespace
}  // namespace nocturna
