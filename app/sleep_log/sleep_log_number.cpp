/*
 * Turns the bytes of a field into canonical number text in two stages. A scan first checks the
 * syntax of the trimmed field; then integers are edited as text while fractions go through a
 * double and back. Integers too long for the text route cross over to the double route. Both
 * formatters index into their input unchecked, so they rely on the scan having accepted it.
 */
#include "app/sleep_log/sleep_log_number.h"

#include <charconv>
#include <cmath>
#include <string>

namespace nocturna {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Length of the number syntax at the start of `text`, and whether it has a
// fraction or an exponent; zero length when it does not start with a number.
struct Syntax {
    qsizetype length = 0;
    bool integer = true;
};

Syntax scan(QByteArrayView text) {
    Syntax syntax;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    qsizetype digits = 0;
    for (; i < n && isDigit(text[i]); ++i) {
        ++digits;
    }
    if (i < n && text[i] == '.') {
        syntax.integer = false;
        ++i;
        for (; i < n && isDigit(text[i]); ++i) {
            ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" do not.
    if (digits == 0) {
        return {};
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        const qsizetype exponentStart = j;
        for (; j < n && isDigit(text[j]); ++j) {
        }
        // An exponent without digits, as in "1e+", rejects the whole text instead of stopping
        // after the 1.
        if (j == exponentStart) {
            return {};
        }
        syntax.integer = false;
        i = j;
    }
    syntax.length = i;
    return syntax;
}

std::optional<QString> fractionText(QByteArrayView number) {
    // std::from_chars accepts a leading minus but not a plus.
    if (number.front() == '+') {
        number = number.sliced(1);
    }
    double value = 0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    if (parsed.ec != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, written.ptr);
    // The shortest form can lack a point, which goes before an exponent: "1e+30" becomes
    // "1.0e+30".
    if (text.find('.') == std::string::npos) {
        const std::size_t exponent = text.find('e');
        text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::optional<QString> integerText(QByteArrayView number) {
    qsizetype i = 0;
    const bool negative = number[0] == '-';
    if (number[0] == '+' || negative) {
        i = 1;
    }
    // Stops at the last digit, so "000" keeps one zero.
    while (i + 1 < number.size() && number[i] == '0') {
        ++i;
    }
    const QByteArrayView digits = number.sliced(i);
    // Leading zeros are gone by now and do not count towards the 18.
    if (digits.size() > 18) {
        // Integers of more than 18 digits are held as doubles.
        return fractionText(number);
    }
    const bool zero = digits == "0";
    if (!negative || zero) {
        return QString::fromLatin1(digits);
    }
    return u'-' + QString::fromLatin1(digits);
}

}  // namespace

std::optional<QString> numberText(QByteArrayView field) {
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && isSpace(field[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(field[end - 1])) {
        --end;
    }
    const QByteArrayView number = field.sliced(begin, end - begin);
    const Syntax syntax = scan(number);
    // The number must fill the field: "12ab" scans to length 2 of 4 and gives none.
    if (syntax.length == 0 || syntax.length != number.size()) {
        return std::nullopt;
    }
    return syntax.integer ? integerText(number) : fractionText(number);
}

}  // namespace nocturna
