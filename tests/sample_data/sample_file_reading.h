#pragma once

// Reads the generated files back the way the agent will: Shift_JIS text, CRLF rows, XML
// records of child elements.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace nocturna::sim::testing {

// The text, or nothing when the bytes are not clean Shift_JIS.
std::optional<QString> decodeShiftJis(const QByteArray& bytes);

// Rows of a text whose every row ends with "\r\n"; nothing when the text does not end so.
std::optional<QStringList> crlfRows(const QString& text);

struct XmlRecord {
    QString element;
    std::vector<std::pair<QString, QString>> fields;  // child elements and their texts, in order
};

struct XmlDocument {
    QString root;
    std::vector<XmlRecord> records;  // the root's child elements
    QString error;                   // the reader's error, empty when well-formed
};

XmlDocument readXmlRecords(const QString& text);

}  // namespace nocturna::sim::testing
