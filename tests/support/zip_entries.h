#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace nocturna::testing {

// The entries of a zip archive whose entries are stored, by name, read
// through its central directory as an unzip tool reads it: each entry's
// local header must agree with the directory, and its content with its
// CRC-32 and size. Throws std::runtime_error naming what does not.
std::map<QString, QByteArray> unzipStored(const QByteArray& archive);

// The same for the file at `path`.
std::map<QString, QByteArray> unzipStoredFile(const QString& path);

}  // namespace nocturna::testing
