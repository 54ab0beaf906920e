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
    friend bool operator<(const Value& a, const Value& b) { return a.variant_ < b.variant_; }

private:
    Variant variant_;
};

}  // namespace host_engine
