#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace host_engine {

class Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<Value, Value>;

// One value carried by a channel message: null, bool, 32- or 64-bit integer,
// double, UTF-8 string, list or map. Values compare by kind first, then by
// content, so they can key a map.
class Value {
public:
    using Variant =
        std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, ValueList, ValueMap>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : variant_(value) {}
    Value(std::int32_t value) : variant_(value) {}
    Value(std::int64_t value) : variant_(value) {}
    Value(double value) : variant_(value) {}
    Value(std::string value) : variant_(std::move(value)) {}
    // Without this a string literal would become a bool.
    Value(const char* value) : variant_(std::string(value)) {}
    Value(ValueList value) : variant_(std::move(value)) {}
    Value(ValueMap value) : variant_(std::move(value)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(variant_); }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(variant_);
    }
    // The content as T; nullptr when the value holds another kind.
    template <typename T>
    const T* getIf() const {
        return std::get_if<T>(&variant_);
    }
    const Variant& variant() const { return variant_; }

    friend bool operator==(const Value& a, const Value& b) { return a.variant_ == b.variant_; }
    friend bool operator!=(const Value& a, const Value& b) { return a.variant_ != b.variant_; }
    friend bool operator<(const Value& a, const Value& b) { return compare(a, b) < 0; }

private:
    // Negative, zero or positive in the order of the variant's own <, but
    // each nested value is visited once. Comparing lists and map entries with
    // < alone asks every pair of items both ways round, which takes time
    // exponential in the nesting: a message of nested map keys a few
    // kilobytes long would hold the message thread for ever.
    static int compare(const Value& a, const Value& b) {
        if (a.variant_.index() != b.variant_.index()) {
            return a.variant_.index() < b.variant_.index() ? -1 : 1;
        }
        if (const ValueList* list = a.getIf<ValueList>()) {
            return compareRanges(*list, *b.getIf<ValueList>(),
                                 [](const Value& x, const Value& y) { return compare(x, y); });
        }
        if (const ValueMap* map = a.getIf<ValueMap>()) {
            return compareRanges(*map, *b.getIf<ValueMap>(), [](const auto& x, const auto& y) {
                const int keys = compare(x.first, y.first);
                return keys != 0 ? keys : compare(x.second, y.second);
            });
        }
        // A scalar; a NaN is neither less nor greater, as under <.
        return a.variant_ < b.variant_ ? -1 : (b.variant_ < a.variant_ ? 1 : 0);
    }

    template <typename Range, typename Compare>
    static int compareRanges(const Range& a, const Range& b, Compare compareItems) {
        auto x = a.begin();
        auto y = b.begin();
        for (; x != a.end() && y != b.end(); ++x, ++y) {
            if (const int order = compareItems(*x, *y); order != 0) {
                return order;
            }
        }
        return x != a.end() ? 1 : (y != b.end() ? -1 : 0);
    }

    Variant variant_;
};

}  // namespace host_engine
