/*
 * Turns values, calls and replies into bytes and back. Writer appends to a buffer that take()
 * hands over at the end; Reader walks a borrowed message with one offset, and each read checks the
 * bytes left before moving it. The codec's encode and decode methods set up one Writer or Reader
 * per message, so no state passes between messages. Lists and maps recurse through value() on both
 * sides, and decoding closes with finish() to reject trailing bytes.
 */
#include "host/engine/standard_method_codec.h"

#include <cstring>
#include <limits>

namespace host_engine {
namespace {

enum Tag : std::uint8_t {
    tagNull = 0x00,
    tagFalse = 0x01,
    tagTrue = 0x02,
    tagInt32 = 0x03,
    tagInt64 = 0x04,
    tagDouble = 0x05,
    tagString = 0x06,
    tagList = 0x07,
    tagMap = 0x08,
};

constexpr std::uint8_t callMark = 'C';
constexpr std::uint8_t successMark = 'S';
constexpr std::uint8_t errorMark = 'E';
constexpr std::uint8_t notImplementedMark = 'N';

class Writer {
public:
    void byte(std::uint8_t value) { bytes_.push_back(value); }

    // Writes the lowest byte first: 258 with size 4 becomes 02 01 00 00.
    void unsignedLE(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes_.push_back(std::uint8_t(value >> (8 * i)));
        }
    }

    // The check comes before the cut to four bytes; unchecked, 4294967296 would be written as 0
    // and the items after it misread.
    void size(std::size_t value) {
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            throw CodecError("cannot encode a string, list or map of " + std::to_string(value) +
                             " items: at most 4294967295 fit");
        }
        unsignedLE(value, 4);
    }

    void text(const std::string& value) {
        size(value.size());
        bytes_.insert(bytes_.end(), value.begin(), value.end());
    }

    void value(const Value& value) {
        const Value::Variant& v = value.variant();
        if (std::holds_alternative<std::monostate>(v)) {
            byte(tagNull);
        } else if (const bool* b = std::get_if<bool>(&v)) {
            byte(*b ? tagTrue : tagFalse);
        } else if (const std::int32_t* i32 = std::get_if<std::int32_t>(&v)) {
            byte(tagInt32);
            // Going through the unsigned type keeps the bit pattern: -2 becomes 0xFFFFFFFE and is
            // written FE FF FF FF.
            unsignedLE(std::uint32_t(*i32), 4);
        } else if (const std::int64_t* i64 = std::get_if<std::int64_t>(&v)) {
            byte(tagInt64);
            unsignedLE(std::uint64_t(*i64), 8);
        } else if (const double* d = std::get_if<double>(&v)) {
            // memcpy copies the bit pattern, where a cast would convert the number: 1.0 is written
            // 00 00 00 00 00 00 F0 3F.
            std::uint64_t bits;
            std::memcpy(&bits, d, sizeof bits);
            byte(tagDouble);
            unsignedLE(bits, 8);
        } else if (const std::string* s = std::get_if<std::string>(&v)) {
            byte(tagString);
            text(*s);
        } else if (const ValueList* list = std::get_if<ValueList>(&v)) {
            byte(tagList);
            size(list->size());
            for (const Value& item : *list) {
                this->value(item);
            }
        } else {
            // The remaining kind is a map. Entries go out in key order, each key directly before
            // its item.
            const ValueMap& map = std::get<ValueMap>(v);
            byte(tagMap);
            size(map.size());
            for (const auto& [key, item] : map) {
                this->value(key);
                this->value(item);
            }
        }
    }

    Bytes take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// Holds a reference to the message, which must outlive it. offset_ is the next unread byte and
// never passes the end, which keeps the subtraction in left() from wrapping.
class Reader {
public:
    explicit Reader(const Bytes& bytes) : bytes_(bytes) {}

    std::uint8_t byte(const char* what) {
        need(1, what);
        return bytes_[offset_++];
    }

    std::uint64_t unsignedLE(int size, const char* what) {
        need(std::size_t(size), what);
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            // Widening before the shift matters: a plain byte promotes to int, and shifting that
            // by 32 or more is undefined.
            value |= std::uint64_t(bytes_[offset_++]) << (8 * i);
        }
        return value;
    }

    // A count of items that each take at least itemBytes; a count that cannot
    // fit in what is left is refused before anything is reserved for it.
    std::size_t count(std::size_t itemBytes, const char* what) {
        const std::size_t n = std::size_t(unsignedLE(4, what));
        // Dividing avoids the overflow a multiplication could bring. With 11 bytes left and 2 per
        // item, a count of 5 passes and 6 is refused.
        if (n > left() / itemBytes) {
            fail(std::string(what) + " of " + std::to_string(n) + " items does not fit in the " +
                 std::to_string(left()) + " bytes left");
        }
        return n;
    }

    std::string text(const char* what) {
        const std::size_t n = count(1, what);
        std::string value(reinterpret_cast<const char*>(bytes_.data() + offset_), n);
        offset_ += n;
        return value;
    }

    // depth counts the lists and maps around this value, 0 at the top.
    Value value(int depth) {
        const std::uint8_t tag = byte("a value's kind");
        switch (tag) {
            case tagNull:
                return Value();
            case tagFalse:
                return Value(false);
            case tagTrue:
                return Value(true);
            case tagInt32:
                return Value(std::int32_t(std::uint32_t(unsignedLE(4, "an int32"))));
            case tagInt64:
                return Value(std::int64_t(unsignedLE(8, "an int64")));
            case tagDouble: {
                const std::uint64_t bits = unsignedLE(8, "a double");
                double d;
                std::memcpy(&d, &bits, sizeof d);
                return Value(d);
            }
            case tagString:
                return Value(text("a string"));
            case tagList: {
                enter(depth);
                // The shortest item is a one-byte null, true or false, so n is at most the bytes
                // left, which bounds the reserve.
                const std::size_t n = count(1, "a list");
                ValueList list;
                list.reserve(n);
                for (std::size_t i = 0; i < n; ++i) {
                    list.push_back(value(depth + 1));
                }
                return Value(std::move(list));
            }
            case tagMap: {
                enter(depth);
                // An entry is a key and an item of at least one byte each, hence 2.
                const std::size_t n = count(2, "a map");
                ValueMap map;
                for (std::size_t i = 0; i < n; ++i) {
                    // Two statements fix the reading order; as arguments of one call, key and item
                    // could be evaluated either way round.
                    Value key = value(depth + 1);
                    Value item = value(depth + 1);
                    // emplace leaves the map unchanged when the key exists. int32 1 and int64 1
                    // differ in kind, so they count as two keys.
                    if (!map.emplace(std::move(key), std::move(item)).second) {
                        fail("a map holds the same key twice");
                    }
                }
                return Value(std::move(map));
            }
            default:
                // Steps back over the tag so the reported position is the unknown byte, not the
                // one after it.
                --offset_;
                fail("unknown value kind " + std::to_string(tag));
        }
    }

    void finish() {
        if (left() != 0) {
            fail(std::to_string(left()) + " bytes follow the end of the message");
        }
    }

    [[noreturn]] void fail(const std::string& why) const {
        throw CodecError("malformed message at byte " + std::to_string(offset_) + ": " + why);
    }

private:
    std::size_t left() const { return bytes_.size() - offset_; }

    // Checked before offset_ moves, so the error reports where the missing item starts.
    void need(std::size_t size, const char* what) const {
        if (left() < size) {
            fail(std::string("truncated: ") + what + " needs " + std::to_string(size) + " bytes, " +
                 std::to_string(left()) + " left");
        }
    }

    void enter(int depth) const {
        // Depths 0 to 63 pass: 64 nested lists decode and a 65th fails, while a scalar inside the
        // 64th is still read because it never calls enter().
        if (depth >= StandardMethodCodec::maxDepth) {
            fail("lists and maps nest deeper than " + std::to_string(StandardMethodCodec::maxDepth) + " levels");
        }
    }

    const Bytes& bytes_;
    std::size_t offset_ = 0;
};

}  // namespace

MethodReply MethodReply::success(Value result) {
    MethodReply reply;
    reply.kind = Kind::success;
    reply.result = std::move(result);
    return reply;
}

MethodReply MethodReply::error(std::string code, std::string message, Value details) {
    MethodReply reply;
    reply.kind = Kind::error;
    reply.code = std::move(code);
    reply.message = std::move(message);
    reply.details = std::move(details);
    return reply;
}

MethodReply MethodReply::notImplemented() { return MethodReply(); }

// The codec has no state, and C++ initialises a local static once even with threads racing, so
// threads can share this object.
const StandardMethodCodec& StandardMethodCodec::instance() {
    static const StandardMethodCodec codec;
    return codec;
}

Bytes StandardMethodCodec::encodeValue(const Value& value) const {
    Writer writer;
    writer.value(value);
    return writer.take();
}

Value StandardMethodCodec::decodeValue(const Bytes& message) const {
    Reader reader(message);
    Value value = reader.value(0);
    reader.finish();
    return value;
}

Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) const {
    Writer writer;
    writer.byte(callMark);
    writer.text(call.method);
    writer.value(call.argument);
    return writer.take();
}

MethodCall StandardMethodCodec::decodeMethodCall(const Bytes& message) const {
    Reader reader(message);
    // An empty message fails in byte() as truncated; a wrong first byte fails here, reported at
    // byte 1 since the mark has been read.
    if (reader.byte("the call mark") != callMark) {
        reader.fail("not a method call");
    }
    MethodCall call;
    call.method = reader.text("the method name");
    call.argument = reader.value(0);
    reader.finish();
    return call;
}

Bytes StandardMethodCodec::encodeReply(const MethodReply& reply) const {
    Writer writer;
    switch (reply.kind) {
        case MethodReply::Kind::success:
            writer.byte(successMark);
            writer.value(reply.result);
            break;
        case MethodReply::Kind::error:
            writer.byte(errorMark);
            writer.text(reply.code);
            writer.text(reply.message);
            writer.value(reply.details);
            break;
        case MethodReply::Kind::notImplemented:
            writer.byte(notImplementedMark);
            break;
    }
    return writer.take();
}

MethodReply StandardMethodCodec::decodeReply(const Bytes& message) const {
    Reader reader(message);
    MethodReply reply;
    // The mark decides which fields follow; fields of the other kinds keep their defaults.
    switch (reader.byte("the answer mark")) {
        case successMark:
            reply.kind = MethodReply::Kind::success;
            reply.result = reader.value(0);
            break;
        case errorMark:
            reply.kind = MethodReply::Kind::error;
            reply.code = reader.text("the error code");
            reply.message = reader.text("the error message");
            reply.details = reader.value(0);
            break;
        case notImplementedMark:
            reply.kind = MethodReply::Kind::notImplemented;
            break;
        default:
            reader.fail("not an answer");
    }
    reader.finish();
    return reply;
}

}  // namespace host_engine
