/*
 * Follows a call from host to plugin and back: an encoded message goes in through deliver() or
 * send(), the handler installed on the channel answers through its result object, and the reply is
 * decoded and checked. The PluginBoundary tests use a HostRegistrar directly and get the answer as
 * a return value, while the Engine test gets it in a callback. The helpers install() and call()
 * play the plugin's and the host's part. Objects that count their own destruction show how long
 * plugins and handlers are kept.
 */
#include "host/engine/engine.h"
#include "host/engine/method_channel.h"
#include "host/engine/plugin_registrar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace host_engine {
namespace {

const StandardMethodCodec& codec = StandardMethodCodec::instance();

// Counts how often plugin objects and installed handlers are released.
struct Releases {
    int plugins = 0;
    int handlers = 0;
};

class CountedPlugin : public Plugin {
public:
    explicit CountedPlugin(Releases& releases) : releases_(releases) {}
    ~CountedPlugin() override { ++releases_.plugins; }

private:
    // Held by reference, so the counter must outlive the host that destroys the plugin.
    Releases& releases_;
};

// A handler whose destruction is counted, as the host releases it.
struct CountedHandler {
    std::shared_ptr<int> released;
    MethodChannel::MethodCallHandler handle;
    ~CountedHandler() {
        if (released) {
            ++*released;
        }
    }
};

void install(HostEngineRegistrarRef handle, MethodChannel::MethodCallHandler handler) {
    // Registrar and channel end with this function while the handler is called later, so the host
    // side has to keep the handler.
    const PluginRegistrar registrar(handle);
    const MethodChannel channel(registrar.messenger(), "kivrin", codec);
    channel.setMethodCallHandler(std::move(handler));
}

MethodReply call(HostRegistrar& host, const std::string& method, Value argument = {}) {
    const Delivery delivery = host.deliver("kivrin", codec.encodeMethodCall({method, std::move(argument)}));
    EXPECT_EQ(delivery.status, Delivery::Status::answered);
    return codec.decodeReply(delivery.reply);
}

TEST(PluginBoundary, ACallReachesThePluginsHandlerAndItsAnswerComesBack) {
    HostRegistrar host;
    install(host.handle(), [](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        // A null pointer here means the argument is not a string, and the "?" makes that visible
        // in the answer.
        const std::string* text = call.argument.getIf<std::string>();
        result->success(Value(call.method + ":" + (text ? *text : "?")));
    });
    const MethodReply reply = call(host, "echo", Value("hi"));
    EXPECT_EQ(reply.kind, MethodReply::Kind::success);
    EXPECT_EQ(reply.result, Value("echo:hi"));
    EXPECT_EQ(host.deliver("other", codec.encodeMethodCall({"echo", Value()})).status, Delivery::Status::noHandler);
}

TEST(PluginBoundary, HandlersThatMisbehaveStillGiveOneErrorAnswer) {
    struct Case {
        const char* name;
        MethodChannel::MethodCallHandler handler;
        MethodReply::Kind kind;
        const char* code;
    };
    const Case cases[] = {
        {"no answer", [](const MethodCall&, std::unique_ptr<MethodResult>) {}, MethodReply::Kind::error, "no-answer"},
        {"throws", [](const MethodCall&, std::unique_ptr<MethodResult>) { throw std::runtime_error("broken"); },
         MethodReply::Kind::error, "handler-failed"},
        {"answers twice",
         [](const MethodCall&, std::unique_ptr<MethodResult> result) {
             // The first answer counts: the case expects notImplemented, and the late success must
             // not replace it.
             result->notImplemented();
             result->success(Value("late"));
         },
         MethodReply::Kind::notImplemented, ""},
        {"answers then throws",
         [](const MethodCall&, std::unique_ptr<MethodResult> result) {
             // An answer already given stands, so the exception after it must not turn the reply
             // into handler-failed.
             result->success(Value("kept"));
             throw std::runtime_error("after the answer");
         },
         MethodReply::Kind::success, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRegistrar host;
        install(host.handle(), c.handler);
        const MethodReply reply = call(host, "any");
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(reply.code, c.code);
    }
}

TEST(PluginBoundary, AMalformedMessageGetsAnErrorAnswer) {
    HostRegistrar host;
    bool handled = false;
    install(host.handle(), [&handled](const MethodCall&, std::unique_ptr<MethodResult> result) {
        handled = true;
        result->success();
    });
    const Bytes valid = codec.encodeMethodCall({"exec", Value("dir")});
    // No bytes at all, an argument that announces 3 bytes but has 2, and a method name of length
    // 4294967295 with nothing behind it.
    for (const Bytes& message : {Bytes{}, Bytes(valid.begin(), valid.end() - 1), Bytes{'C', 0xFF, 0xFF, 0xFF, 0xFF}}) {
        const Delivery delivery = host.deliver("kivrin", message);
        ASSERT_EQ(delivery.status, Delivery::Status::answered);
        const MethodReply reply = codec.decodeReply(delivery.reply);
        EXPECT_EQ(reply.kind, MethodReply::Kind::error);
        EXPECT_EQ(reply.code, "malformed-call");
    }
    // Decoding fails before the handler is reached, so malformed-call is not an answer the plugin
    // gave.
    EXPECT_FALSE(handled);
}

TEST(PluginBoundary, TheRegistrarReleasesWhatItWasGivenExactlyOnce) {
    Releases releases;
    auto handlersReleased = std::make_shared<int>(0);
    {
        HostRegistrar host;
        const PluginRegistrar registrar(host.handle());
        const MethodChannel channel(registrar.messenger(), "kivrin", codec);
        for (int i = 0; i < 2; ++i) {
            // The lambda owns this object through a shared pointer, so copies of the handler share
            // one CountedHandler, and its destructor counts once, when the last copy goes.
            auto counted = std::make_shared<CountedHandler>();
            counted->released = handlersReleased;
            channel.setMethodCallHandler(
                [counted](const MethodCall&, std::unique_ptr<MethodResult> result) { result->success(); });
        }
        registrar.addPlugin(std::make_unique<CountedPlugin>(releases));
        registrar.addPlugin(std::make_unique<CountedPlugin>(releases));
        EXPECT_EQ(*handlersReleased, 1);  // the replaced one
        EXPECT_EQ(call(host, "x").kind, MethodReply::Kind::success);
        EXPECT_EQ(releases.plugins, 0);
    }
    // Host, registrar and channel are gone here, and with them both plugins and the second
    // handler, which makes 2 and 2.
    EXPECT_EQ(releases.plugins, 2);
    EXPECT_EQ(*handlersReleased, 2);
}

TEST(PluginBoundary, APluginForAnotherBoundaryVersionIsRefused) {
    HostEngineApi api{};
    // One above the version of this build, with no other field filled in, so the refusal has to
    // rest on the version.
    api.abiVersion = HOST_ENGINE_ABI_VERSION + 1;
    HostEngineRegistrar foreign{&api};
    EXPECT_THROW(PluginRegistrar{&foreign}, std::invalid_argument);
    EXPECT_THROW(PluginRegistrar{nullptr}, std::invalid_argument);
}

TEST(Engine, ServesMessagesOneAtATimeInArrivalOrderOffTheCallersThread) {
    Engine engine;
    std::mutex mutex;
    std::vector<std::string> served;
    std::vector<std::string> answered;
    std::set<std::thread::id> servingThreads;
    int running = 0;
    int mostRunning = 0;
    std::promise<void> sendingDone;
    // Handlers wait on this until all four messages are queued. If send() ran the handler on the
    // caller's thread, the first call would wait for ever, because the gate opens only after the
    // sending loop.
    std::shared_future<void> gate = sendingDone.get_future().share();
    install(engine.registrarHandle(), [&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            served.push_back(call.method);
            servingThreads.insert(std::this_thread::get_id());
            // Counted under the lock, which is given up before the wait at the gate: two handlers
            // running at once would both get this far and raise the maximum to 2.
            mostRunning = std::max(mostRunning, ++running);
        }
        // The first message holds the thread until every message is queued.
        gate.wait();
        {
            std::lock_guard<std::mutex> lock(mutex);
            --running;
        }
        result->success(Value(call.method));
    });
    const std::vector<std::string> methods = {"first", "second", "third", "fourth"};
    std::promise<void> allAnswered;
    for (const std::string& method : methods) {
        // The callback refers to local variables, so the test must wait for the fourth answer
        // before it leaves.
        engine.send("kivrin", codec.encodeMethodCall({method, Value()}), [&](Delivery delivery) {
            std::lock_guard<std::mutex> lock(mutex);
            answered.push_back(*codec.decodeReply(delivery.reply).result.getIf<std::string>());
            if (answered.size() == 4) {
                allAnswered.set_value();
            }
        });
    }
    sendingDone.set_value();
    allAnswered.get_future().wait();
    // Each handler noted its method before it answered, so with four answers in, this list is
    // complete.
    EXPECT_EQ(served, methods);
    EXPECT_EQ(answered, methods);
    EXPECT_EQ(mostRunning, 1);
    ASSERT_EQ(servingThreads.size(), 1u);
    EXPECT_NE(*servingThreads.begin(), std::this_thread::get_id());
}

}  // namespace
}  // namespace host_engine
