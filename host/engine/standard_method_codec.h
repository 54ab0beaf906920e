#pragma once

#include "host/engine/value.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace host_engine {

using Bytes = std::vector<std::uint8_t>;

// A message that cannot be decoded; the text says what was wrong and where.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A call on a channel: a method name and one argument.
struct MethodCall {
    std::string method;
    Value argument;
};

// The answer to a call.
struct MethodReply {
    enum class Kind { success, error, notImplemented };
    Kind kind = Kind::notImplemented;
    Value result;  // success only
    std::string code;
    std::string message;
    Value details;  // error only

    static MethodReply success(Value result);
    static MethodReply error(std::string code, std::string message, Value details = {});
    static MethodReply notImplemented();
};

// The binary form of values, calls and answers. All numbers are
// little-endian; sizes and counts are unsigned 32-bit.
//
//   value    null 0x00 | false 0x01 | true 0x02 | int32 0x03 + 4 bytes
//            | int64 0x04 + 8 bytes | double 0x05 + 8 bytes (IEEE 754)
//            | string 0x06 + size + UTF-8 bytes | list 0x07 + count + values
//            | map 0x08 + count + (key value) pairs
//   call     'C' + method name (size + bytes) + argument value
//   answer   'S' + result value
//            | 'E' + code (size + bytes) + message (size + bytes) + details value
//            | 'N' (not implemented)
//
// Decoding accepts exactly one item filling the whole message: anything
// truncated, unknown, nested too deeply or followed by extra bytes throws
// CodecError.
class StandardMethodCodec {
public:
    static const StandardMethodCodec& instance();

    Bytes encodeValue(const Value& value) const;
    Value decodeValue(const Bytes& message) const;

    Bytes encodeMethodCall(const MethodCall& call) const;
    MethodCall decodeMethodCall(const Bytes& message) const;

    Bytes encodeReply(const MethodReply& reply) const;
    MethodReply decodeReply(const Bytes& message) const;

    // Lists and maps may nest this deep; deeper messages are refused rather
    // than risk the decoder's stack.
    static constexpr int maxDepth = 64;
};

}  // namespace host_engine
