#pragma once

#include <QString>

#include <chrono>

namespace nocturna::testing {

// A folder's last-change time, read and set as the file system keeps it, so
// that a test can date a folder the way a busy or a coarse file system
// would. Throws std::runtime_error naming the folder when it cannot.
std::chrono::system_clock::time_point folderTime(const QString& folder);
void setFolderTime(const QString& folder, std::chrono::system_clock::time_point when);

}  // namespace nocturna::testing
