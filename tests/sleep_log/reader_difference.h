#pragma once

#include <QByteArray>

#include <optional>
#include <string>

namespace nocturna {

// What differs between the reader that splits a file's bytes and the one
// that decoded the whole file before splitting it: the rows, fields, texts,
// numbers, comparisons and dates read from `bytes`. Nothing when they agree.
std::optional<std::string> readerDifference(const QByteArray& bytes);

}  // namespace nocturna
