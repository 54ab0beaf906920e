#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace nocturna {

// The three fields of one sensor element, as the text of its child elements.
struct SensorFields {
    std::optional<QString> serialNumber;
    std::optional<QString> name;
    std::optional<QString> memo;
};

// The sensors of a state-info document in document order; nothing when it is
// not well-formed XML (a second document type declaration included), has
// another root or nests deeper than any real file. Read as a stream: time
// grows with the size of the file, however deep it nests. A field's text is
// all the text inside it; white space alone is no text.
std::optional<std::vector<SensorFields>> readSensors(const QString& text);

}  // namespace nocturna
