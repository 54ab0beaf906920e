/*
 * Decodes and takes apart generated files for the tests. Text passes through decodeShiftJis first
 * and then goes to either crlfRows or readXmlRecords, both of which expect decoded text.
 */
#include "tests/sample_data/sample_file_reading.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace nocturna::sim::testing {

std::optional<QString> decodeShiftJis(const QByteArray& bytes) {
    QStringDecoder decoder("Shift_JIS");
    QString text = decoder.decode(bytes);
    // An invalid decoder means that this Qt has no such codec, so an empty result does not always
    // point at bad bytes.
    if (!decoder.isValid() || decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

std::optional<QStringList> crlfRows(const QString& text) {
    if (!text.endsWith(QLatin1String("\r\n"))) {
        return std::nullopt;
    }
    QStringList rows = text.split(QLatin1String("\r\n"));
    // Splitting "a\r\nb\r\n" gives "a", "b" and an empty last part, which is not a row.
    rows.removeLast();
    return rows;
}

XmlDocument readXmlRecords(const QString& text) {
    XmlDocument document;
    QXmlStreamReader reader(text);
    if (reader.readNextStartElement()) {
        document.root = reader.name().toString();
        while (reader.readNextStartElement()) {
            XmlRecord record{reader.name().toString(), {}};
            while (reader.readNextStartElement()) {
                // Taken before the text, because readElementText moves the reader on to the
                // closing tag. From there the loop finds the next sibling.
                const QString name = reader.name().toString();
                record.fields.emplace_back(name, reader.readElementText());
            }
            document.records.push_back(std::move(record));
        }
    }
    if (reader.hasError()) {
        document.error = reader.errorString();
    }
    return document;
}

}  // namespace nocturna::sim::testing
