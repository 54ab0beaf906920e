/*
 * Splits comma-separated sleep-log text into fields without copying most of them. SleepLog::parse
 * stores the text and runs SleepLogParser over it, which appends one span (offset, length, quoted,
 * rebuilt) per field and one index per row. Simple rows are split by quickRow and the others by
 * row; a quoted field whose content differs from the raw text is written to a separate buffer.
 * SleepLogField then gives a field's text, treating unquoted numbers specially.
 */
#include "tools/sleep_log.h"

#include <bit>
#include <stdexcept>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nocturna {

QString SleepLogField::text() const {
    return textForm().text().toString();
}

// An unquoted field that numberText accepts takes its text from there, while a quoted one keeps
// its characters as they are.
FieldText SleepLogField::textForm() const {
    if (!quoted) {
        if (std::optional<FieldText> number = numberText(chars)) {
            return std::move(*number);
        }
    }
    return FieldText::borrowed(chars);
}

// Makes the same choice between number and raw characters as textForm, so the answer agrees with
// text() without building a QString.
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
    // Keeps pointers into log.text, so the text must be in place before this and must not change
    // during the run.
    explicit SleepLogParser(SleepLog& log)
        : log(log),
          begin(reinterpret_cast<const char16_t*>(log.text.constData())),
          end(begin + log.text.size()),
          p(begin) {}

    void run() {
        // Empty text gives no row at all.
        if (p == end) {
            return;
        }
        // Guesses of 6 characters per field and 18 per row: 1800 characters reserve 300 spans and
        // 100 rows. A wrong guess costs only memory or a reallocation.
        log.spans.reserve(std::size_t(log.text.size() / 6));
        log.rowStarts.reserve(std::size_t(log.text.size() / 18));
        while (true) {
            // quickRow either consumes a whole row or leaves p where it was, so row can start at
            // the same place.
            while (quickRow()) {
                if (p == end) {
                    return;
                }
            }
            if (!row()) {
                return;
            }
        }
    }

private:
    // A lone "\r" is ordinary content; the bounds test keeps at[1] inside the text.
    bool atRowEnd(const char16_t* at) const { return at + 1 < end && at[0] == u'\r' && at[1] == u'\n'; }
    quint32 offset(const char16_t* at) const { return quint32(at - begin); }
    // Called after the row's spans are in, so it stores the index just past its last field:
    // "a,b\r\nc" pushes 2 and then 3.
    void endRow() { log.rowStarts.push_back(quint32(log.spans.size())); }

    // The "," or "\r\n" that ends the field, or the end.
    const char16_t* skipUnquoted(const char16_t* at) const {
#if defined(__SSE2__)
        // Eight characters at a time: fields end at unpredictable lengths, and
        // a branch per character costs more than the comparisons.
        const __m128i comma = _mm_set1_epi16(u',');
        const __m128i carriageReturn = _mm_set1_epi16(u'\r');
        // The load reads eight characters, so the last seven or fewer are left to the plain loop
        // below.
        while (end - at >= 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const unsigned mask = unsigned(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi16(chunk, comma), _mm_cmpeq_epi16(chunk, carriageReturn))));
            if (mask == 0) {
                at += 8;
                continue;
            }
            // The mask has two bits per character. A comma at index 3 sets bits 6 and 7, and 6 / 2
            // gives 3.
            at += std::countr_zero(mask) / 2;
            if (*at == u',' || atRowEnd(at)) {
                return at;
            }
            // A "\r" without "\n" belongs to the field, so the search goes on behind it.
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
            // A quote counts only at the start of a field; in a"b it is plain content.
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
                    log.spans.push_back({offset(p), 0, false, false});
                    endRow();
                    return false;
                }
                continue;
            }
            // Only "\r\n" stops a field other than ",".
            p += 2;
            endRow();
            // A final "\r\n" closes the last row and does not open an empty one.
            return p != end;
        }
    }

#if defined(__SSE2__)
    // Bit i set where character i of the 32 loaded equals `c`.
    static quint32 matches(const __m128i (&chunks)[4], char16_t c) {
        const __m128i wanted = _mm_set1_epi16(short(c));
        // Each comparison gives 0 or -1, which packing with signed saturation keeps as a byte of 0
        // or 0xff, leaving one mask bit per character.
        const __m128i low = _mm_packs_epi16(_mm_cmpeq_epi16(chunks[0], wanted), _mm_cmpeq_epi16(chunks[1], wanted));
        const __m128i high = _mm_packs_epi16(_mm_cmpeq_epi16(chunks[2], wanted), _mm_cmpeq_epi16(chunks[3], wanted));
        return quint32(_mm_movemask_epi8(low)) | (quint32(_mm_movemask_epi8(high)) << 16);
    }

    // A row without quotes that ends within the next 32 characters, split in
    // one go: most rows of a sleep log are such per-minute rows.
    bool quickRow() {
        if (end - p < 32) {
            return false;
        }
        __m128i chunks[4];
        for (int i = 0; i < 4; ++i) {
            chunks[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * i));
        }
        // Shifting the "\n" bits down by one puts each on the "\r" before it. In "a,b\r\n" bits 3
        // and 4 meet at 3, which becomes rowEnd.
        const quint32 rowEnds = matches(chunks, u'\r') & (matches(chunks, u'\n') >> 1);
        if (rowEnds == 0) {
            return false;
        }
        const int rowEnd = std::countr_zero(rowEnds);
        // Selects the characters before the row end: 3 gives binary 111. The shift above clears
        // bit 31, so rowEnd is at most 30 and this shift stays in range.
        const quint32 inRow = (quint32(1) << rowEnd) - 1;
        if ((matches(chunks, u'"') & inRow) != 0) {
            return false;
        }
        const char16_t* fieldStart = p;
        // Clearing the lowest set bit each time visits the commas from left to right; the field
        // after the last comma is added below the loop.
        for (quint32 commas = matches(chunks, u',') & inRow; commas != 0; commas &= commas - 1) {
            const char16_t* comma = p + std::countr_zero(commas);
            log.spans.push_back({offset(fieldStart), quint32(comma - fieldStart), false, false});
            fieldStart = comma + 1;
        }
        log.spans.push_back({offset(fieldStart), quint32(p + rowEnd - fieldStart), false, false});
        endRow();
        p += rowEnd + 2;
        return true;
    }
#else
    bool quickRow() { return false; }
#endif

    void unquotedField() {
        const char16_t* start = p;
        p = skipUnquoted(p);
        // An empty line yields one span of length 0, so a row has at least one field.
        log.spans.push_back({offset(start), quint32(p - start), false, false});
    }

    void quotedField() {
        ++p;
        const char16_t* start = p;
        // The common case: no doubled quote and nothing after the closing one.
        const char16_t* close = start;
        while (close != end && *close != u'"') {
            ++close;
        }
        // An unclosed quote takes everything up to the end of the text. Commas and line breaks
        // before the closing quote are content.
        if (close == end || close + 1 == end || close[1] == u',' || atRowEnd(close + 1)) {
            log.spans.push_back({offset(start), quint32(close - start), true, false});
            p = close == end ? end : close + 1;
            return;
        }
        rebuildQuotedField(start);
    }

    // Starts the field again from its first character and collapses each doubled quote, so "a""b"
    // becomes a"b. Characters after the closing quote are appended up to the delimiter: "ab"c
    // becomes abc. The span holds an offset into rebuiltText, which stays valid when that buffer
    // grows.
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
        log.spans.push_back({rebuiltBegin, quint32(out.size()) - rebuiltBegin, true, true});
    }

    // Members are initialised in this order, and both end and p are computed from begin.
    SleepLog& log;
    const char16_t* const begin;
    const char16_t* const end;
    const char16_t* p;
};

SleepLog SleepLog::parse(QString text) {
    // Keeps every offset and length within the 32 bits of a span.
    if (text.size() > qsizetype(0x7fffffff)) {
        throw std::length_error("a sleep log of " + std::to_string(text.size()) + " characters is too large to read");
    }
    SleepLog log;
    // Must come before the parser is built, since its constructor takes pointers into this string.
    log.text = std::move(text);
    SleepLogParser(log).run();
    return log;
}

}  // namespace nocturna
