/*
 * Reads and sets a folder's last-write time by opening a handle to it and converting between
 * FILETIME and the system clock. Both directions pass through a signed 64-bit tick count, shifted
 * by the distance between the two epochs.
 */
#include "tests/support/folder_time.h"

#include <windows.h>

#include <memory>
#include <stdexcept>

// The C runtime refuses to date a folder under wine; the Windows API dates it
// through a handle opened with backup semantics, as only a folder needs.
namespace nocturna::testing {
namespace {

// FILETIME counts 100-nanosecond ticks from 1601-01-01; the system clock
// counts from 1970-01-01.
constexpr long long ticksFrom1601To1970 = 116444736000000000LL;
using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FolderHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

[[noreturn]] void fail(const char* what, const QString& folder) {
    throw std::runtime_error(std::string(what) + " " + folder.toStdString() + ": Windows error " +
                             std::to_string(GetLastError()));
}

FolderHandle openFolder(const QString& folder, DWORD access) {
    const std::wstring path = folder.toStdWString();
    // Sharing read, write and delete lets other handles to the folder stay in use meanwhile.
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // CreateFileW reports failure with this value, not null, so it must be caught before
    // unique_ptr would take it for a handle to close.
    if (handle == INVALID_HANDLE_VALUE) {
        fail("cannot open", folder);
    }
    return FolderHandle(handle);
}

}  // namespace

std::chrono::system_clock::time_point folderTime(const QString& folder) {
    const FolderHandle handle = openFolder(folder, FILE_READ_ATTRIBUTES);
    FILETIME written;
    if (!GetFileTime(handle.get(), nullptr, nullptr, &written)) {
        fail("cannot read the time of", folder);
    }
    // The high half is widened before the shift, which would otherwise overflow 32 bits; the low
    // half is unsigned, so it joins without sign extension.
    const long long ticks = (static_cast<long long>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(ticks - ticksFrom1601To1970)));
}

void setFolderTime(const QString& folder, std::chrono::system_clock::time_point when) {
    const FolderHandle handle = openFolder(folder, FILE_WRITE_ATTRIBUTES);
    // One second after the 1970 epoch is 10000000 ticks, giving 116444736010000000 here.
    const long long ticks = std::chrono::duration_cast<Ticks>(when.time_since_epoch()).count() + ticksFrom1601To1970;
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFLL);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    // The two null arguments leave the creation and last-access times unchanged.
    if (!SetFileTime(handle.get(), nullptr, nullptr, &written)) {
        fail("cannot date", folder);
    }
}

}  // namespace nocturna::testing
