// Channel messages come from the plugin across a C boundary; the decoder must
// refuse anything malformed with a CodecError and nothing else, and whatever
// it accepts must encode and decode again to the same value.
#include "fuzz/fuzz_check.h"
#include "host/engine/standard_method_codec.h"

#include <cstddef>
#include <cstdint>

using host_engine::Bytes;
using host_engine::CodecError;
using host_engine::StandardMethodCodec;
using nocturna::fuzz::check;

namespace {

// Encoding is deterministic and every item keeps its size (a map only comes
// out in key order), so a message that decodes encodes to as many bytes, and
// its encoding decodes and encodes to itself. Bytes rather than values are
// compared so that a NaN counts as equal to itself.
template <typename Decode, typename Encode>
void roundTrip(const Bytes& message, Decode decode, Encode encode) {
    Bytes encoded;
    try {
        encoded = encode(decode(message));
    } catch (const CodecError&) {
        return;
    }
    check(encoded.size() == message.size(), "an accepted message encodes to as many bytes");
    check(encode(decode(encoded)) == encoded, "an encoding decodes and encodes to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const StandardMethodCodec& codec = StandardMethodCodec::instance();
    const Bytes message(data, data + size);
    roundTrip(
        message, [&](const Bytes& bytes) { return codec.decodeValue(bytes); },
        [&](const auto& value) { return codec.encodeValue(value); });
    roundTrip(
        message, [&](const Bytes& bytes) { return codec.decodeMethodCall(bytes); },
        [&](const auto& call) { return codec.encodeMethodCall(call); });
    roundTrip(
        message, [&](const Bytes& bytes) { return codec.decodeReply(bytes); },
        [&](const auto& reply) { return codec.encodeReply(reply); });
    return 0;
}
