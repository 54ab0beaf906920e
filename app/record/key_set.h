#pragma once

#include <QStringList>

#include <string>

namespace nocturna {

// A batch of keys as one JSON array, which a statement takes as a set through
// `json_each(?)`: a whole pass's keys are looked up or written by one
// statement, not one statement step per key, so the cost of a lookup grows
// with what SQLite does, not with the calls made into it.
std::string keySetParameter(const QStringList& keys);

}  // namespace nocturna
