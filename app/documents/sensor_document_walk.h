#pragma once

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

namespace nocturna {

// Character data counts toward an element's text as a DOM tree of the file
// holds it: a CDATA section always, other text only when it is more than
// white space (in QChar's sense, so an ideographic space counts as white).
inline bool keepsText(const QXmlStreamReader& reader) { return reader.isCDATA() || !reader.text().trimmed().isEmpty(); }

// Walks an XML file of the sensor system as a stream rather than a tree, so
// time and memory grow with its size whatever its shape. Calls
// `onStart(depth, name)` for each element (the root at depth 1),
// `onEnd(depth)` as it closes and `onText(depth, text)` for the text that
// counts (see keepsText). False when the file is not well-formed XML, holds
// a second document type declaration, nests deeper than `deepest` or has a
// root other than `rootName`; the callbacks may have run by then.
template <typename OnStart, typename OnEnd, typename OnText>
bool walkSensorDocument(const QString& text, QLatin1String rootName, int deepest, OnStart onStart, OnEnd onEnd,
                        OnText onText) {
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    QString root;
    int depth = 0;
    int documentTypes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++depth > deepest) {
                    return false;
                }
                if (depth == 1) {
                    root = reader.qualifiedName().toString();
                }
                onStart(depth, reader.qualifiedName());
                break;
            case QXmlStreamReader::EndElement:
                onEnd(depth);
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (keepsText(reader)) {
                    onText(depth, reader.text());
                }
                break;
            case QXmlStreamReader::DTD:
                if (++documentTypes > 1) {
                    return false;
                }
                break;
            default:
                break;
        }
    }
    return !reader.hasError() && root == rootName;
}

}  // namespace nocturna
