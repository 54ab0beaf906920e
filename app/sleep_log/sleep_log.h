#pragma once

#include "app/sleep_log/sleep_log_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

namespace nocturna {

class SleepLog;

// One field of a sleep log: a text, or a number when it was not quoted and
// reads as one. A view into its SleepLog, valid while that lives.
class SleepLogField {
public:
    bool isNumber() const;
    // The characters of a text field, or a number's canonical decimal form.
    QString text() const;
    bool textEquals(QStringView other) const;
    bool textStartsWith(QStringView prefix) const;
    // Only the empty text is empty; a number never is.
    bool isEmptyText() const { return fieldBytes.isEmpty(); }
    // The field's characters without its quotes: the text of a text field.
    QString characters() const;
    // The same as the file's bytes, for the readers of digits and ASCII
    // marks (numbers, dates, times, states): a byte below 0x80 is that ASCII
    // character and every other character is written with bytes from 0x80
    // up, in UTF-8 and in Shift_JIS alike.
    QByteArrayView bytes() const { return fieldBytes; }

private:
    friend class SleepLog;
    SleepLogField(const SleepLog& log, QByteArrayView bytes, bool quoted, const QString* rebuiltText)
        : log(&log), fieldBytes(bytes), quoted(quoted), rebuiltText(rebuiltText) {}

    const SleepLog* log;
    QByteArrayView fieldBytes;
    bool quoted;
    // The characters of a quoted field that had to be rebuilt, decoded part
    // by part as the file's characters are; null for any other field.
    const QString* rebuiltText;
};

// One row: at least one field. Fields are numbered from 1.
class SleepLogRow {
public:
    SleepLogRow(const SleepLog& log, qsizetype index) : log(&log), index(index) {}

    qsizetype number() const { return index + 1; }
    inline qsizetype fieldCount() const;
    bool has(qsizetype fieldNumber) const { return fieldNumber >= 1 && fieldNumber <= fieldCount(); }
    // Throws std::out_of_range for a field the row does not have.
    inline SleepLogField field(qsizetype fieldNumber) const;
    // Field 1, which every row has.
    inline SleepLogField first() const;

private:
    [[noreturn]] void throwNoField(qsizetype fieldNumber) const;

    const SleepLog* log;
    qsizetype index;
};

// A sleep log parsed as CSV: fields split at ",", rows ended only by "\r\n"
// (a lone line feed belongs to its field), fields in double quotes with two
// of them standing for one. A line end at the very end adds no row; an empty
// line elsewhere is a row with one empty field. Faulty quoting is taken as it
// comes: characters after a closing quote join the field, a quote inside an
// unquoted field is an ordinary character, an unclosed quote runs to the end.
//
// The file is split as bytes and only the fields used as text are decoded:
// UTF-8 when the whole file is valid UTF-8 (a byte order mark is kept as a
// character), else Shift_JIS. The marks ",", "\"", "\r" and "\n" are single
// bytes in both, never part of another character (no second byte of a
// Shift_JIS pair is below 0x40), so the bytes split where the decoded text
// would, and each field decodes alone to the characters it has within the
// whole text. Fields are views into the bytes, so parsing allocates only
// its tables.
class SleepLog {
public:
    // `decodeShiftJis` reads a file that is not UTF-8; it is called on the
    // bytes of each field used as text, so it must read bytes between these
    // marks alone as it reads them within the file, as Shift_JIS does, and
    // each byte below 0x80 as that ASCII character.
    // Throws std::length_error for a file beyond 2^31 bytes.
    static SleepLog parse(QByteArray bytes, ShiftJisDecoder decodeShiftJis);

    // The file is not valid UTF-8: its texts are read as Shift_JIS.
    bool fromShiftJis() const { return shiftJis; }
    qsizetype rowCount() const { return qsizetype(rowStarts.size()) - 1; }
    // Rows are numbered from 1 in the file; `index` counts from 0.
    SleepLogRow row(qsizetype index) const { return SleepLogRow(*this, index); }

    // The characters of a field's bytes, as they are within the whole text.
    QString decode(QByteArrayView fieldBytes) const;

private:
    friend class SleepLogRow;
    friend class SleepLogParser;

    // A field's bytes; files are shorter than 2^31 bytes, which leaves the
    // top bit of each number for a flag.
    class Span {
    public:
        // Left uninitialised: the parser sizes the table ahead of its rows.
        Span() {}
        Span(quint32 begin, quint32 size, bool quoted, bool rebuilt)
            : beginAndQuoted(begin | quint32(quoted) << 31), sizeAndRebuilt(size | quint32(rebuilt) << 31) {}

        quint32 begin() const { return beginAndQuoted & ~flag; }
        quint32 size() const { return sizeAndRebuilt & ~flag; }
        bool quoted() const { return (beginAndQuoted & flag) != 0; }
        // A quoted field that had to be rebuilt: `begin` is its index in
        // `rebuiltFields`.
        bool rebuilt() const { return (sizeAndRebuilt & flag) != 0; }

    private:
        static constexpr quint32 flag = quint32(1) << 31;
        quint32 beginAndQuoted;
        quint32 sizeAndRebuilt;
    };

    // A quoted field without its quotes, which are not all at its ends.
    struct RebuiltField {
        QByteArray bytes;
        QString text;
    };

    inline SleepLogField fieldAt(std::size_t spanIndex) const;

    QByteArray bytes;
    ShiftJisDecoder decodeShiftJis = nullptr;
    bool shiftJis = false;
    std::vector<RebuiltField> rebuiltFields;
    std::vector<Span> spans;
    // Index of each row's first span, and one past the last row.
    std::vector<quint32> rowStarts{0};
};

qsizetype SleepLogRow::fieldCount() const {
    return qsizetype(log->rowStarts[std::size_t(index) + 1] - log->rowStarts[std::size_t(index)]);
}

SleepLogField SleepLogRow::field(qsizetype fieldNumber) const {
    if (!has(fieldNumber)) {
        throwNoField(fieldNumber);
    }
    return log->fieldAt(log->rowStarts[std::size_t(index)] + std::size_t(fieldNumber - 1));
}

SleepLogField SleepLogRow::first() const { return log->fieldAt(log->rowStarts[std::size_t(index)]); }

SleepLogField SleepLog::fieldAt(std::size_t spanIndex) const {
    const Span& span = spans[spanIndex];
    if (span.rebuilt()) {
        const RebuiltField& rebuilt = rebuiltFields[span.begin()];
        return SleepLogField(*this, rebuilt.bytes, true, &rebuilt.text);
    }
    return SleepLogField(*this, QByteArrayView(bytes).sliced(span.begin(), span.size()), span.quoted(), nullptr);
}

}  // namespace nocturna
