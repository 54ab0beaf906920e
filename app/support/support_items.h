#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace nocturna {

// A folder the user chose, under its preference key; no path when unset.
struct StoredFolder {
    QString key;
    QString path;
};

// Everything the support file is made from, taken by value so that it can
// be put together on a worker thread.
struct SupportInputs {
    QDateTime now;
    QString versionText;
    QString configPath;
    std::vector<StoredFolder> storedFolders;
    // Empty when no log folder is known.
    QString logFolder;
    QString recordPath;
    // What the connection check found, ready to be written.
    QString connection;
    // Passwords and tokens held by the run, hidden wherever they appear.
    QStringList knownSecrets;
};

// One file inside the support file.
struct SupportItem {
    QString name;
    QByteArray content;
};

// What goes into the support file, in order: this list is the one place
// that says so. Reads the files and folders it names (the configuration,
// the log files of the last 7 days, the record, the folders) and never
// writes; a part that cannot be read says why in its own item. Not yet
// masked: see maskedSupportItems.
std::vector<SupportItem> supportItems(const SupportInputs& inputs);

// The items with every password, token and resident's name or note hidden:
// the known secrets, the password of the configuration file and the names
// and notes of the stored state-info file's sensors, and whatever follows
// such a key in any item.
std::vector<SupportItem> maskedSupportItems(const SupportInputs& inputs, std::vector<SupportItem> items);

}  // namespace nocturna
