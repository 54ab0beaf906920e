#include "app/sleep_log/sleep_log.h"

#include "app/sleep_log/sleep_log_number.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>
#include <type_traits>

// The sanitizer build compiles the portable splitter instead, so that it is
// tested too.
#if defined(__SSE2__) && !defined(NOCTURNA_SCALAR_SPLITTER)
#define NOCTURNA_SPLIT_WITH_SSE2
#include <emmintrin.h>
#endif

namespace nocturna {
namespace {

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

}  // namespace

bool SleepLogField::isNumber() const { return !quoted && numberText(fieldBytes).has_value(); }

QString SleepLogField::text() const {
    if (!quoted) {
        if (std::optional<QString> number = numberText(fieldBytes)) {
            return *std::move(number);
        }
    }
    return characters();
}

QString SleepLogField::characters() const { return rebuiltText ? *rebuiltText : log->decode(fieldBytes); }

bool SleepLogField::textEquals(QStringView other) const {
    if (!quoted) {
        if (const std::optional<QString> number = numberText(fieldBytes)) {
            return *number == other;
        }
    }
    // ASCII bytes are their own characters: no decoding for the marks the
    // analyses look for in rows that hold none.
    if (!rebuiltText && isAscii(fieldBytes)) {
        return QLatin1String(fieldBytes) == other;
    }
    return characters() == other;
}

bool SleepLogField::textStartsWith(QStringView prefix) const {
    if (!quoted) {
        if (const std::optional<QString> number = numberText(fieldBytes)) {
            return number->startsWith(prefix);
        }
    }
    if (!rebuiltText && isAscii(fieldBytes)) {
        return QLatin1String(fieldBytes).startsWith(prefix);
    }
    return characters().startsWith(prefix);
}

void SleepLogRow::throwNoField(qsizetype fieldNumber) const {
    throw std::out_of_range("row " + std::to_string(number()) + " has no field " + std::to_string(fieldNumber));
}

QString SleepLog::decode(QByteArrayView fieldBytes) const {
    if (isAscii(fieldBytes)) {
        return QString::fromLatin1(fieldBytes);
    }
    if (shiftJis) {
        return decodeShiftJis(fieldBytes);
    }
    // A byte order mark stays a character wherever it stands, as at the
    // start of the file.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(fieldBytes);
}

// Walks the bytes once, appending spans and row starts.
class SleepLogParser {
public:
    explicit SleepLogParser(SleepLog& log)
        : log(log), begin(log.bytes.constData()), end(begin + log.bytes.size()), p(begin) {}

    void run() {
        if (p != end) {
            makeRoom(std::size_t(log.bytes.size() / 6), std::size_t(log.bytes.size() / 18));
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

    bool atRowEnd(const char* at) const { return at + 1 < end && at[0] == '\r' && at[1] == '\n'; }
    quint32 offset(const char* at) const { return quint32(at - begin); }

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
    const char* skipUnquoted(const char* at) const {
#if defined(NOCTURNA_SPLIT_WITH_SSE2)
        // Sixteen bytes at a time: fields end at unpredictable lengths, and
        // a branch per byte costs more than the comparisons.
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        while (end - at >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const unsigned mask = unsigned(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, comma), _mm_cmpeq_epi8(chunk, carriageReturn))));
            if (mask == 0) {
                at += 16;
                continue;
            }
            at += std::countr_zero(mask);
            if (*at == ',' || atRowEnd(at)) {
                return at;
            }
            ++at;
        }
#endif
        while (at != end && *at != ',' && !(*at == '\r' && atRowEnd(at))) {
            ++at;
        }
        return at;
    }

    // One row field by field; false when the text ends with it.
    bool row() {
        while (true) {
            if (p != end && *p == '"') {
                quotedField();
            } else {
                unquotedField();
            }
            if (p == end) {
                endRow();
                return false;
            }
            if (*p == ',') {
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
    // Where the 64 bytes from `at` hold a ",", a "\r" or a quote: bit i for
    // byte i.
    struct Marks {
        quint64 commas;
        quint64 carriageReturns;
        quint64 quotes;
    };

    static Marks marksAt(const char* at) {
        __m128i chunks[4];
        for (int block = 0; block < 4; ++block) {
            chunks[block] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * block));
        }
        const auto bitsOf = [&chunks](char mark) {
            const __m128i wanted = _mm_set1_epi8(mark);
            quint64 bits = 0;
            for (int block = 0; block < 4; ++block) {
                bits |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunks[block], wanted)))) << (16 * block);
            }
            return bits;
        };
        return {bitsOf(','), bitsOf('\r'), bitsOf('"')};
    }

    // Splits rows from blocks of 64 bytes, one scan per block, for as long
    // as no field starts with a quote: in an unquoted field a quote and a
    // lone "\r" are ordinary characters. Stops at the start of a row with a
    // quoted field, or of the row the last whole block does not finish, and
    // takes back the fields it split of that row. False when it split no row.
    bool quickRows() {
        if (end - p < 64 || *p == '"') {
            return false;
        }
        const std::size_t rowsBefore = rowCount;
        const char* rowStart = p;
        const char* fieldStart = p;
        for (const char* block = p; end - block >= 64; block += 64) {
            // At most one field per mark and one row per two bytes.
            makeRoom(64, 33);
            // Locals, so that the compiler need not reload them after each store.
            SleepLog::Span* const spans = log.spans.data();
            quint32* const rowStarts = log.rowStarts.data();
            std::size_t spansDone = spanCount;
            std::size_t rowsDone = rowCount;
            const Marks marks = marksAt(block);
            // A field that starts with a quote can start only at a quote of
            // this block or after it.
            const auto splitMarks = [&](auto quotesInBlock) {
                for (quint64 events = marks.commas | marks.carriageReturns; events != 0; events &= events - 1) {
                    const char* const mark = block + std::countr_zero(events);
                    if (*mark == '\r' && !atRowEnd(mark)) {
                        continue;
                    }
                    spans[spansDone++] = {offset(fieldStart), quint32(mark - fieldStart), false, false};
                    if (*mark == ',') {
                        fieldStart = mark + 1;
                    } else {
                        rowStarts[rowsDone++] = quint32(spansDone);
                        rowStart = fieldStart = mark + 2;
                    }
                    if (quotesInBlock && fieldStart != end && *fieldStart == '"') {
                        return true;
                    }
                }
                return fieldStart != end && *fieldStart == '"';
            };
            const bool quoteAhead = marks.quotes != 0 ? splitMarks(std::true_type()) : splitMarks(std::false_type());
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
        const char* start = p;
        p = skipUnquoted(p);
        addSpan(offset(start), quint32(p - start), false, false);
    }

    void quotedField() {
        ++p;
        const char* start = p;
        // The common case: no doubled quote and nothing after the closing one.
        const char* close = std::find(start, end, '"');
        if (close == end || close + 1 == end || close[1] == ',' || atRowEnd(close + 1)) {
            addSpan(offset(start), quint32(close - start), true, false);
            p = close == end ? end : close + 1;
            return;
        }
        rebuildQuotedField(start);
    }

    // The field's bytes without the quotes, and its characters decoded piece
    // by piece between them: joined bytes could pair into a character that
    // the text never held.
    void rebuildQuotedField(const char* start) {
        SleepLog::RebuiltField field;
        const auto take = [&field, this](const char* from, const char* to) {
            const QByteArrayView piece(from, to - from);
            field.bytes += piece;
            field.text += log.decode(piece);
        };
        p = start;
        while (p != end) {
            const char* quote = std::find(p, end, '"');
            take(p, quote);
            p = quote;
            if (p == end) {
                break;
            }
            if (p + 1 != end && p[1] == '"') {
                take(p, p + 1);
                p += 2;
                continue;
            }
            ++p;
            const char* rest = skipUnquoted(p);
            take(p, rest);
            p = rest;
            break;
        }
        addSpan(quint32(log.rebuiltFields.size()), 0, true, true);
        log.rebuiltFields.push_back(std::move(field));
    }

    SleepLog& log;
    const char* const begin;
    const char* const end;
    const char* p;
    std::size_t spanCount = 0;
    // Row 0 starts at span 0.
    std::size_t rowCount = 1;
};

SleepLog SleepLog::parse(QByteArray bytes, ShiftJisDecoder decodeShiftJis) {
    if (bytes.size() > qsizetype(0x7fffffff)) {
        throw std::length_error("a sleep log of " + std::to_string(bytes.size()) + " bytes is too large to read");
    }
    SleepLog log;
    // The same choice as decodeSleepLog makes, without decoding: checking
    // the bytes costs a fraction of converting them.
    log.shiftJis = !QByteArrayView(bytes).isValidUtf8();
    log.decodeShiftJis = decodeShiftJis;
    log.bytes = std::move(bytes);
    SleepLogParser(log).run();
    return log;
}

}  // namespace nocturna
