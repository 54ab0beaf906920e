#include "tools/sleep_log.h"

#include <stdexcept>
#include <string>

namespace nocturna {

QString SleepLogField::text() const {
    if (!quoted) {
        if (const std::optional<NumberText> number = numberText(chars)) {
            return number->text().toString();
        }
    }
    return chars.toString();
}

bool SleepLogField::textEquals(QStringView other) const {
    if (!quoted) {
        if (const std::optional<NumberText> number = numberText(chars)) {
            return number->text() == other;
        }
    }
    return chars == other;
}

bool SleepLogField::textStartsWith(QStringView prefix) const {
    if (!quoted) {
        if (const std::optional<NumberText> number = numberText(chars)) {
            return number->text().startsWith(prefix);
        }
    }
    return chars.startsWith(prefix);
}

qsizetype SleepLogRow::fieldCount() const {
    return qsizetype(log->rowStarts[std::size_t(index) + 1] - log->rowStarts[std::size_t(index)]);
}

SleepLogField SleepLogRow::field(qsizetype fieldNumber) const {
    if (!has(fieldNumber)) {
        throw std::out_of_range("row " + std::to_string(number()) + " has no field " + std::to_string(fieldNumber));
    }
    const SleepLog::Span& span = log->spans[log->rowStarts[std::size_t(index)] + std::size_t(fieldNumber - 1)];
    const QString& source = span.rebuilt ? log->rebuiltText : log->text;
    return SleepLogField(QStringView(source).sliced(span.begin, span.size), span.quoted);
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
        if (p == end) {
            return;
        }
        log.spans.reserve(std::size_t(log.text.size() / 6));
        log.rowStarts.reserve(std::size_t(log.text.size() / 18));
        while (true) {
            if (p != end && *p == u'"') {
                quotedField();
            } else {
                unquotedField();
            }
            if (p == end) {
                endRow();
                return;
            }
            if (*p == u',') {
                ++p;
                if (p == end) {
                    // A row ending in a delimiter has an empty last field.
                    log.spans.push_back({offset(p), 0, false, false});
                    endRow();
                    return;
                }
                continue;
            }
            // Only "\r\n" stops a field other than ",".
            p += 2;
            endRow();
            if (p == end) {
                return;
            }
        }
    }

private:
    bool atRowEnd(const char16_t* at) const { return at + 1 < end && at[0] == u'\r' && at[1] == u'\n'; }
    quint32 offset(const char16_t* at) const { return quint32(at - begin); }
    void endRow() { log.rowStarts.push_back(quint32(log.spans.size())); }

    // Leaves `p` on the "," or "\r\n" that ends the field, or at the end.
    const char16_t* skipUnquoted(const char16_t* at) const {
        while (at != end) {
            const char16_t c = *at;
            if (c == u',' || (c == u'\r' && atRowEnd(at))) {
                break;
            }
            ++at;
        }
        return at;
    }

    void unquotedField() {
        const char16_t* start = p;
        p = skipUnquoted(p);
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
        if (close == end || close + 1 == end || close[1] == u',' || atRowEnd(close + 1)) {
            log.spans.push_back({offset(start), quint32(close - start), true, false});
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
        log.spans.push_back({rebuiltBegin, quint32(out.size()) - rebuiltBegin, true, true});
    }

    SleepLog& log;
    const char16_t* const begin;
    const char16_t* const end;
    const char16_t* p;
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

}  // namespace nocturna
