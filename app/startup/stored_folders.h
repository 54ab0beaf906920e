#pragma once

#include <QString>

#include <stdexcept>

namespace nocturna {

struct Runtime;

// A folder that was not taken. Its message names the folder and the reason;
// whatever the change had touched is back as it was.
class FolderRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one way folders are stored, shared by the settings page and the
// command line. Both calls run on the event-loop thread.

// Stores one of the three input folders under its preference key
// ("stateFolderKey", "alarmFolderKey" or "logFolderKey"), then rewrites the
// sync configuration file so that it holds the folder. Throws FolderRefused
// when the preference cannot be written; nothing changes then. A sync file
// that cannot be written leaves the folder stored: the failure goes to the
// failure log, and the next change or start writes the file again. Before
// start-up has loaded the configuration there is nothing to merge the folders
// with; start-up writes the file itself.
void storeInputFolder(Runtime& runtime, const QString& key, const QString& folder);

// Makes `folder` the folder of the program's own log files, all or nothing.
// The folder is named at once, so the next entry already goes there, stored
// under "localLogFolderKey", created when missing (its parent must exist),
// prepared, and the change is logged in it. When any step fails, the previous
// folder and the previous preference (or its absence) come back and
// FolderRefused is thrown. Before start-up no folder is in use yet: the
// folder is prepared and stored the same way but not logged, since start-up
// logs the folder it takes.
void changeLocalLogFolder(Runtime& runtime, const QString& folder);

}  // namespace nocturna
