#include "tests/sleep_log/decoding_sleep_log.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#if defined(__SSE2__) && !defined(NOCTURNA_SCALAR_SPLITTER)
#define NOCTURNA_SPLIT_WITH_SSE2
#include <emmintrin.h>
#endif

namespace nocturna::decoding {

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

QString SleepLogField::text() const { return textForm().text().toString(); }

FieldText SleepLogField::textForm() const {
    if (!quoted) {
        if (std::optional<FieldText> number = numberText(chars)) {
            return std::move(*number);
        }
    }
    return FieldText::borrowed(chars);
}

bool SleepLogField::textEquals(QStringView other) const {
    if (!quoted) {
        if (const std::optional<FieldText> number = numberText(chars)) {
            return number->text() == other;
        }
    }
    return chars == other;
}

bool SleepLogField::textStartsWith(QStringView prefix) const {
    if (!quoted) {
        if (const std::optional<FieldText> number = numberText(chars)) {
            return number->text().startsWith(prefix);
        }
    }
    return chars.startsWith(prefix);
}

void SleepLogRow::throwNoField(qsizetype fieldNumber) const {
    throw std::out_of_range("row " + std::to_string(number()) + " has no field " + std::to_string(fieldNumber));
}

// Walks the text once, appending spans and row starts.
class SleepLogParser {
public:
    explicit SleepLogParser(SleepLog& log)
        : log(log),
          begin(reinterpret_cast<const char16_t*>(log.text.constData())),
          end(begin + log.text.size()),
          p(begin) {}

    void run() {
        if (p != end) {
            makeRoom(std::size_t(log.text.size() / 6), std::size_t(log.text.size() / 18));
            split();
        }
        log.spans.resize(spanCount);
        log.rowStarts.resize(rowCount);
    }

private:
    void split() {
        while (true) {
            while (quickRows()) {
                if (p == end) {
                    return;
                }
            }
            if (!row()) {
                return;
            }
        }
    }

    bool atRowEnd(const char16_t* at) const { return at + 1 < end && at[0] == u'\r' && at[1] == u'\n'; }
    quint32 offset(const char16_t* at) const { return quint32(at - begin); }

    // The tables are sized ahead and trimmed at the end, so that filling them
    // needs no check per field.
    void makeRoom(std::size_t spans, std::size_t rows) {
        if (spanCount + spans > log.spans.size()) {
            log.spans.resize(std::max(2 * log.spans.size(), spanCount + spans));
        }
        if (rowCount + rows > log.rowStarts.size()) {
            log.rowStarts.resize(std::max(2 * log.rowStarts.size(), rowCount + rows));
        }
    }
    void addSpan(quint32 spanBegin, quint32 size, bool quoted, bool rebuilt) {
        makeRoom(1, 0);
        log.spans[spanCount++] = {spanBegin, size, quoted, rebuilt};
    }
    void endRow() {
        makeRoom(0, 1);
        log.rowStarts[rowCount++] = quint32(spanCount);
    }

    // The "," or "\r\n" that ends the field, or the end.
    const char16_t* skipUnquoted(const char16_t* at) const {
#if defined(NOCTURNA_SPLIT_WITH_SSE2)
        // Eight characters at a time: fields end at unpredictable lengths, and
        // a branch per character costs more than the comparisons.
        const __m128i comma = _mm_set1_epi16(u',');
        const __m128i carriageReturn = _mm_set1_epi16(u'\r');
        while (end - at >= 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const unsigned mask = unsigned(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, comma), _mm_cmpeq_epi16(chunk, carriageReturn))));
            if (mask == 0) {
                at += 8;
                continue;
            }
            at += std::countr_zero(mask) / 2;
            if (*at == u',' || atRowEnd(at)) {
                return at;
            }
            ++at;
        }
#endif
        while (at != end && *at != u',' && !(*at == u'\r' && atRowEnd(at))) {
            ++at;
        }
        return at;
    }

    // One row field by field; false when the text ends with it.
    bool row() {
        while (true) {
            if (p != end && *p == u'"') {
                quotedField();
            } else {
                unquotedField();
            }
            if (p == end) {
                endRow();
                return false;
            }
            if (*p == u',') {
                ++p;
                if (p == end) {
                    // A row ending in a delimiter has an empty last field.
                    addSpan(offset(p), 0, false, false);
                    endRow();
                    return false;
                }
                continue;
            }
            // Only "\r\n" stops a field other than ",".
            p += 2;
            endRow();
            return p != end;
        }
    }

#if defined(NOCTURNA_SPLIT_WITH_SSE2)
    // Where the 64 characters from `at` hold a "," or a "\r": bit i for
    // character i.
    struct Marks {
        quint64 commas;
        quint64 carriageReturns;
    };

    static __m128i narrowed(const char16_t* at) {
        // Signed saturation turns every character above U+007F into 0x7F or
        // 0x80, neither of them a mark.
        return _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8)));
    }

    static quint64 bitsOf(__m128i a, __m128i b, __m128i c, __m128i d, char mark) {
        const __m128i wanted = _mm_set1_epi8(mark);
        return quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, wanted)))) |
               quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, wanted)))) << 16 |
               quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(c, wanted)))) << 32 |
               quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(d, wanted)))) << 48;
    }

    static Marks marksAt(const char16_t* at) {
        const __m128i a = narrowed(at);
        const __m128i b = narrowed(at + 16);
        const __m128i c = narrowed(at + 32);
        const __m128i d = narrowed(at + 48);
        return {bitsOf(a, b, c, d, ','), bitsOf(a, b, c, d, '\r')};
    }

    // Splits rows from blocks of 64 characters, one scan per block, for as
    // long as no field starts with a quote: in an unquoted field a quote and
    // a lone "\r" are ordinary characters. Stops at the start of a row with a
    // quoted field, or of the row the last whole block does not finish, and
    // takes back the fields it split of that row. False when it split no row.
    bool quickRows() {
        if (end - p < 64 || *p == u'"') {
            return false;
        }
        const std::size_t rowsBefore = rowCount;
        const char16_t* rowStart = p;
        const char16_t* fieldStart = p;
        for (const char16_t* block = p; end - block >= 64; block += 64) {
            // At most one field per mark and one row per two characters.
            makeRoom(64, 33);
            // Locals, so that the compiler need not reload them after each store.
            SleepLog::Span* const spans = log.spans.data();
            quint32* const rowStarts = log.rowStarts.data();
            std::size_t spansDone = spanCount;
            std::size_t rowsDone = rowCount;
            const Marks marks = marksAt(block);
            bool quoteAhead = false;
            for (quint64 events = marks.commas | marks.carriageReturns; events != 0; events &= events - 1) {
                const char16_t* const mark = block + std::countr_zero(events);
                if (*mark == u'\r' && !atRowEnd(mark)) {
                    continue;
                }
                spans[spansDone++] = {offset(fieldStart), quint32(mark - fieldStart), false, false};
                if (*mark == u',') {
                    fieldStart = mark + 1;
                } else {
                    rowStarts[rowsDone++] = quint32(spansDone);
                    rowStart = fieldStart = mark + 2;
                }
                if (fieldStart != end && *fieldStart == u'"') {
                    quoteAhead = true;
                    break;
                }
            }
            spanCount = spansDone;
            rowCount = rowsDone;
            if (quoteAhead) {
                break;
            }
        }
        // The fields of the row not finished are split again, field by field
        // or from the next block.
        spanCount = log.rowStarts[rowCount - 1];
        p = rowStart;
        return rowCount != rowsBefore;
    }
#else
    bool quickRows() { return false; }
#endif

    void unquotedField() {
        const char16_t* start = p;
        p = skipUnquoted(p);
        addSpan(offset(start), quint32(p - start), false, false);
    }

    void quotedField() {
        ++p;
        const char16_t* start = p;
        // The common case: no doubled quote and nothing after the closing one.
        const char16_t* close = start;
        while (close != end && *close != u'"') {
            ++close;
        }
        if (close == end || close + 1 == end || close[1] == u',' || atRowEnd(close + 1)) {
            addSpan(offset(start), quint32(close - start), true, false);
            p = close == end ? end : close + 1;
            return;
        }
        rebuildQuotedField(start);
    }

    void rebuildQuotedField(const char16_t* start) {
        QString& out = log.rebuiltText;
        const quint32 rebuiltBegin = quint32(out.size());
        p = start;
        while (p != end) {
            if (*p != u'"') {
                out += QChar(*p++);
                continue;
            }
            if (p + 1 != end && p[1] == u'"') {
                out += u'"';
                p += 2;
                continue;
            }
            ++p;
            const char16_t* rest = skipUnquoted(p);
            out.append(reinterpret_cast<const QChar*>(p), rest - p);
            p = rest;
            break;
        }
        addSpan(rebuiltBegin, quint32(out.size()) - rebuiltBegin, true, true);
    }

    SleepLog& log;
    const char16_t* const begin;
    const char16_t* const end;
    const char16_t* p;
    std::size_t spanCount = 0;
    // Row 0 starts at span 0.
    std::size_t rowCount = 1;
};

SleepLog SleepLog::parse(QString text) {
    if (text.size() > qsizetype(0x7fffffff)) {
        throw std::length_error("a sleep log of " + std::to_string(text.size()) + " characters is too large to read");
    }
    SleepLog log;
    log.text = std::move(text);
    SleepLogParser(log).run();
    return log;
}

}  // namespace nocturna::decoding
