/*
 * Reads and sets a folder's time through std::filesystem, converting between the file clock and
 * the system clock. The error_code overloads let both functions throw their own message with the
 * folder's name.
 */
#include "tests/support/folder_time.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace nocturna::testing {

std::chrono::system_clock::time_point folderTime(const QString& folder) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(folder.toStdString(), error);
    if (error) {
        throw std::runtime_error("cannot read the time of " + folder.toStdString() + ": " + error.message());
    }
    // The two clocks may differ in epoch and tick; the cast drops digits finer than system_clock
    // holds.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time));
}

void setFolderTime(const QString& folder, std::chrono::system_clock::time_point when) {
    std::error_code error;
    std::filesystem::last_write_time(folder.toStdString(), std::chrono::file_clock::from_sys(when), error);
    if (error) {
        throw std::runtime_error("cannot date " + folder.toStdString() + ": " + error.message());
    }
}

}  // namespace nocturna::testing
