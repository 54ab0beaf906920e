/*
 * Checks the codec that turns calls, answers and values into bytes and back: what is written can
 * be read again, the bytes match a fixed layout, and bad input ends in a CodecError. Round trips
 * alone would pass if writer and reader shared a mistake, so some messages are also spelled out
 * byte by byte. nested() supplies a mixed value to several tests, and nestedKey() builds the deep
 * keys for the comparison test.
 */
#include "host/engine/standard_method_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace host_engine {
namespace {

const StandardMethodCodec& codec = StandardMethodCodec::instance();

Value nested() {
    ValueMap inner;
    inner[Value("name")] = Value("日本語");
    inner[Value(std::int32_t(7))] = Value(ValueList{Value(), Value(true), Value(2.5)});
    inner[Value(ValueList{Value("list"), Value("key")})] = Value(std::int64_t(-9));
    return Value(ValueList{Value(inner), Value(ValueMap{}), Value(ValueList{})});
}

TEST(StandardMethodCodec, ValuesSurviveARoundTrip) {
    const Value values[] = {
        Value(),
        Value(true),
        Value(false),
        Value(std::numeric_limits<std::int32_t>::min()),
        Value(std::numeric_limits<std::int32_t>::max()),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(std::int64_t(1) << 40),
        Value(-0.0),
        Value(1e-310),
        Value(std::numeric_limits<double>::infinity()),
        Value(""),
        Value(std::string("with\0zero", 9)),
        Value("ipconfig /all\r\n構成"),
        nested(),
    };
    for (const Value& value : values) {
        const Value back = codec.decodeValue(codec.encodeValue(value));
        EXPECT_EQ(back, value);
        // The variant's index tells which type is held, so a 32-bit 7 that came back as a 64-bit 7
        // would fail here whatever == makes of it.
        EXPECT_EQ(back.variant().index(), value.variant().index());
    }
    // NaN is unequal to itself, so it cannot go through the comparison in the loop.
    const Value nan = codec.decodeValue(codec.encodeValue(Value(std::nan(""))));
    ASSERT_TRUE(nan.is<double>());
    EXPECT_TRUE(std::isnan(*nan.getIf<double>()));
}

TEST(StandardMethodCodec, CallsAndAnswersSurviveARoundTrip) {
    const MethodCall call = codec.decodeMethodCall(codec.encodeMethodCall({"exec", Value("arp -a")}));
    EXPECT_EQ(call.method, "exec");
    EXPECT_EQ(call.argument, Value("arp -a"));

    const MethodReply replies[] = {
        MethodReply::success(Value("out\n")),
        MethodReply::success(Value()),
        MethodReply::error("exec-failed", "popen() failed!", nested()),
        MethodReply::error("", ""),
        MethodReply::notImplemented(),
    };
    for (const MethodReply& reply : replies) {
        const MethodReply back = codec.decodeReply(codec.encodeReply(reply));
        EXPECT_EQ(back.kind, reply.kind);
        EXPECT_EQ(back.result, reply.result);
        EXPECT_EQ(back.code, reply.code);
        EXPECT_EQ(back.message, reply.message);
        EXPECT_EQ(back.details, reply.details);
    }
}

// Host and plugin are built separately; the bytes themselves are the contract.
TEST(StandardMethodCodec, WritesTheDocumentedBytes) {
    EXPECT_EQ(codec.encodeMethodCall({"exec", Value("ab")}),
              (Bytes{'C', 4, 0, 0, 0, 'e', 'x', 'e', 'c', 0x06, 2, 0, 0, 0, 'a', 'b'}));
    EXPECT_EQ(codec.encodeReply(MethodReply::error("c", "m")), (Bytes{'E', 1, 0, 0, 0, 'c', 1, 0, 0, 0, 'm', 0x00}));
    EXPECT_EQ(codec.encodeReply(MethodReply::notImplemented()), (Bytes{'N'}));
    // -2 is 0xFFFFFFFE in 32 bits; written low byte first after the kind byte 0x03, it becomes FE
    // FF FF FF.
    EXPECT_EQ(codec.encodeValue(Value(std::int32_t(-2))), (Bytes{0x03, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(codec.encodeValue(Value(1.0)), (Bytes{0x05, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(codec.encodeValue(Value(ValueMap{{Value(true), Value()}})), (Bytes{0x08, 1, 0, 0, 0, 0x02, 0x00}));
}

TEST(StandardMethodCodec, EveryTruncationOfAMessageIsRefused) {
    const Bytes call = codec.encodeMethodCall({"exec", nested()});
    // Stops one byte short of the whole message, which is valid. nested() ends with an empty list,
    // so even losing the last byte cuts into a count field.
    for (std::size_t size = 0; size < call.size(); ++size) {
        EXPECT_THROW(codec.decodeMethodCall(Bytes(call.begin(), call.begin() + long(size))), CodecError) << size;
    }
    const Bytes reply = codec.encodeReply(MethodReply::error("code", "message", nested()));
    for (std::size_t size = 0; size < reply.size(); ++size) {
        EXPECT_THROW(codec.decodeReply(Bytes(reply.begin(), reply.begin() + long(size))), CodecError) << size;
    }
}

// A map key that is a map holding a map, and so on, `levels` deep.
Value nestedKey(int levels) {
    ValueMap map;
    // nestedKey(2) gives {{1: null}: null}. The number must be at least 1, as a smaller one never
    // reaches the end of the recursion.
    map.emplace(levels == 1 ? Value(std::int32_t(1)) : nestedKey(levels - 1), Value());
    return Value(std::move(map));
}

// Keys that are maps nested almost as deep as allowed and equal all the way
// down: finding the second to be the same key must take time in proportion to
// the message, not to a power of its depth.
TEST(StandardMethodCodec, DeeplyNestedEqualKeysAreComparedInLinearTime) {
    const int levels = StandardMethodCodec::maxDepth - 2;
    const Bytes key = codec.encodeValue(nestedKey(levels));
    // Put together by hand, since a ValueMap cannot hold the same key twice: kind byte 0x08, the
    // count 2, then the key and a null for each entry.
    Bytes twice{0x08, 2, 0, 0, 0};
    for (int entry = 0; entry < 2; ++entry) {
        twice.insert(twice.end(), key.begin(), key.end());
        twice.push_back(0x00);
    }
    EXPECT_THROW(codec.decodeValue(twice), CodecError);
    // Equal keys have to be followed down to the bottom. An order that tried a < b and then b < a
    // at each level would double its work per level, about 1000 steps for 10 levels.
    EXPECT_FALSE(nestedKey(levels) < nestedKey(levels));
    ValueMap lower;
    lower.emplace(nestedKey(levels), Value(false));
    ValueMap higher;
    higher.emplace(nestedKey(levels), Value(true));
    // The keys are equal, so the order must come from the values, false before true.
    EXPECT_TRUE(Value(std::move(lower)) < Value(std::move(higher)));
}

TEST(StandardMethodCodec, MalformedMessagesAreRefusedWithAReason) {
    Bytes deep;
    // Runs maxDepth + 1 times and adds a list of one element each time, so the nesting passes the
    // limit by one.
    for (int i = 0; i <= StandardMethodCodec::maxDepth; ++i) {
        for (const std::uint8_t byte : {0x07, 1, 0, 0, 0}) {
            deep.push_back(byte);
        }
    }
    deep.push_back(0x00);
    struct Case {
        const char* name;
        Bytes message;
        const char* reason;
    };
    // The bytes 'C', 0, 0, 0, 0 start a call with an empty method name; what follows is the
    // argument. The list case announces 0x7FFFFFFF elements with none behind them, so the count
    // has to be held against the bytes that are left.
    const Case calls[] = {
        {"answer instead of call", {'S', 0x00}, "not a method call"},
        {"extra byte", {'C', 0, 0, 0, 0, 0x00, 0x00}, "follow the end"},
        {"unknown kind", {'C', 0, 0, 0, 0, 0x09}, "unknown value kind 9"},
        {"string longer than the message", {'C', 0xFF, 0xFF, 0xFF, 0xFF, 'x'}, "does not fit"},
        {"list longer than the message", {'C', 0, 0, 0, 0, 0x07, 0xFF, 0xFF, 0xFF, 0x7F}, "does not fit"},
        {"duplicate map key", {'C', 0, 0, 0, 0, 0x08, 2, 0, 0, 0, 0x00, 0x01, 0x00, 0x02}, "same key twice"},
    };
    for (const Case& c : calls) {
        try {
            codec.decodeMethodCall(c.message);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const CodecError& error) {
            // The reason is looked for inside the error text, so a case that is refused for some
            // other fault does not pass.
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.name << ": " << error.what();
        }
    }
    Bytes deepCall{'C', 0, 0, 0, 0};
    for (const std::uint8_t byte : deep) {
        deepCall.push_back(byte);
    }
    EXPECT_THROW(codec.decodeMethodCall(deepCall), CodecError);
    EXPECT_THROW(codec.decodeReply({'X'}), CodecError);
}

}  // namespace
}  // namespace host_engine
