#include "app/sleep_log/sleep_log_number.h"

#include <charconv>
#include <cmath>
#include <string>

namespace nocturna {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Length of the number syntax at the start of `text`, and whether it has a
// fraction or an exponent; zero length when it does not start with a number.
struct Syntax {
    qsizetype length = 0;
    bool integer = true;
};

Syntax scan(QStringView text) {
    Syntax syntax;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    qsizetype digits = 0;
    for (; i < n && isDigit(text[i].unicode()); ++i) {
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        syntax.integer = false;
        ++i;
        for (; i < n && isDigit(text[i].unicode()); ++i) {
            ++digits;
        }
    }
    if (digits == 0) {
        return {};
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            ++j;
        }
        const qsizetype exponentStart = j;
        for (; j < n && isDigit(text[j].unicode()); ++j) {
        }
        if (j == exponentStart) {
            return {};
        }
        syntax.integer = false;
        i = j;
    }
    syntax.length = i;
    return syntax;
}

std::optional<FieldText> fractionText(QStringView number) {
    std::string ascii = number.toLatin1().toStdString();
    if (!ascii.empty() && ascii.front() == '+') {
        ascii.erase(0, 1);
    }
    double value = 0;
    const auto parsed = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (parsed.ec != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, written.ptr);
    if (text.find('.') == std::string::npos) {
        const std::size_t exponent = text.find('e');
        text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
    }
    return FieldText::owned(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

std::optional<FieldText> integerText(QStringView number) {
    qsizetype i = 0;
    const bool negative = number[0] == u'-';
    if (number[0] == u'+' || negative) {
        i = 1;
    }
    while (i + 1 < number.size() && number[i] == u'0') {
        ++i;
    }
    const QStringView digits = number.mid(i);
    if (digits.size() > 18) {
        // Integers of more than 18 digits are held as doubles.
        return fractionText(number);
    }
    const bool zero = digits == u"0";
    if (!negative || zero) {
        return FieldText::borrowed(digits);
    }
    if (i == 1) {
        return FieldText::borrowed(number);
    }
    return FieldText::owned(u'-' + digits.toString());
}

}  // namespace

std::optional<FieldText> numberText(QStringView field) {
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && isSpace(field[begin].unicode())) {
        ++begin;
    }
    while (end > begin && isSpace(field[end - 1].unicode())) {
        --end;
    }
    const QStringView number = field.sliced(begin, end - begin);
    const Syntax syntax = scan(number);
    if (syntax.length == 0 || syntax.length != number.size()) {
        return std::nullopt;
    }
    return syntax.integer ? integerText(number) : fractionText(number);
}

}  // namespace nocturna
