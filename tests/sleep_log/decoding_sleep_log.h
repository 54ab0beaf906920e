#pragma once

// The sleep-log reader as it was before it split the bytes: the whole file
// decoded first, then split as text. Kept only to show that the reader which
// splits the bytes gives the same rows, fields and texts.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace nocturna::decoding {

// The text form of a sleep-log field, borrowed from the log where it can be.
class FieldText {
public:
    static FieldText borrowed(QStringView text) { return FieldText(text, QString()); }
    static FieldText owned(QString text) { return FieldText(QStringView(), std::move(text)); }

    QStringView text() const { return ownText.isNull() ? view : QStringView(ownText); }
    bool isBorrowed() const { return ownText.isNull(); }

private:
    FieldText(QStringView view, QString ownText) : view(view), ownText(std::move(ownText)) {}

    QStringView view;
    QString ownText;
};

// The canonical decimal text of a field that reads as a number: an integer
// without sign or leading zeros ("007" gives "7", "-0" gives "0"), a fraction
// in the shortest form that keeps its value and always with a point ("1.50"
// gives "1.5", "2e3" gives "2000.0").
// A field reads as a number when, spaces around it aside, it is an optional
// sign, digits with an optional fraction, and an optional exponent. None for
// anything else, including values beyond the range of a double.
std::optional<FieldText> numberText(QStringView field);

// One field of a sleep log: a text, or a number when it was not quoted and
// reads as one. A view into its SleepLog, valid while that lives.
class SleepLogField {
public:
    SleepLogField(QStringView chars, bool quoted) : chars(chars), quoted(quoted) {}

    bool isNumber() const { return !quoted && numberText(chars).has_value(); }
    // The characters of a text field, or a number's canonical decimal form.
    QString text() const;
    // The same without a copy where the log already holds it.
    FieldText textForm() const;
    bool textEquals(QStringView other) const;
    bool textStartsWith(QStringView prefix) const;
    // Only the empty text is empty; a number never is.
    bool isEmptyText() const { return chars.isEmpty(); }
    // The field's characters without its quotes: the text of a text field.
    QStringView characters() const { return chars; }

private:
    QStringView chars;
    bool quoted;
};

class SleepLog;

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
// Fields are views into the text, so parsing allocates only its tables.
class SleepLog {
public:
    // Throws std::length_error for a text beyond 2^31 characters.
    static SleepLog parse(QString text);

    qsizetype rowCount() const { return qsizetype(rowStarts.size()) - 1; }
    // Rows are numbered from 1 in the text; `index` counts from 0.
    SleepLogRow row(qsizetype index) const { return SleepLogRow(*this, index); }

private:
    friend class SleepLogRow;
    friend class SleepLogParser;

    // A field's characters; texts are shorter than 2^31 characters, which
    // leaves the top bit of each number for a flag.
    class Span {
    public:
        // Left uninitialised: the parser sizes the table ahead of its rows.
        Span() {}
        Span(quint32 begin, quint32 size, bool quoted, bool rebuilt)
            : beginAndQuoted(begin | quint32(quoted) << 31), sizeAndRebuilt(size | quint32(rebuilt) << 31) {}

        quint32 begin() const { return beginAndQuoted & ~flag; }
        quint32 size() const { return sizeAndRebuilt & ~flag; }
        bool quoted() const { return (beginAndQuoted & flag) != 0; }
        // In `rebuiltText` rather than `text`: a quoted field that had to be rebuilt.
        bool rebuilt() const { return (sizeAndRebuilt & flag) != 0; }

    private:
        static constexpr quint32 flag = quint32(1) << 31;
        quint32 beginAndQuoted;
        quint32 sizeAndRebuilt;
    };

    inline SleepLogField fieldAt(std::size_t spanIndex) const;

    QString text;
    QString rebuiltText;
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
    const QString& source = span.rebuilt() ? rebuiltText : text;
    return SleepLogField(QStringView(source).sliced(span.begin(), span.size()), span.quoted());
}

}  // namespace nocturna::decoding
