#pragma once

#include "app/support/support_items.h"

#include <QDate>
#include <QString>

#include <vector>

namespace nocturna {

// The texts of the support file's items, each read at the time of the call.

// The program's version and Qt's.
QString versionSection(const QString& versionText);
// The operating system, its kernel and the processor, as Qt names them.
QString systemSection();
// The configuration file as the day's log shows it (the password masked,
// long texts cut), or why it cannot be used; never the file's own text.
QString configurationSection(const QString& configPath);
// Each preference key with the folder stored under it, "(none)" when unset.
QString storedFoldersSection(const std::vector<StoredFolder>& folders, const QString& logFolder);
// For each stored folder: whether it exists, how many files it holds at any
// depth and when the newest of them changed.
QString folderCheckSection(const std::vector<StoredFolder>& folders, const QString& logFolder);
// The log files of the folder dated `today` and the 6 days before, by name.
std::vector<SupportItem> recentLogFiles(const QString& logFolder, const QDate& today);

}  // namespace nocturna
