/*
 * Defines the logging categories; their shared "nocturna." prefix is how the message handler tells
 * the program's messages from Qt's.
 */
#include "app/logs/log_categories.h"

namespace nocturna {

Q_LOGGING_CATEGORY(lcLogFiles, "nocturna.logfiles")
Q_LOGGING_CATEGORY(lcDatabase, "nocturna.database")
Q_LOGGING_CATEGORY(lcFolders, "nocturna.folders")
Q_LOGGING_CATEGORY(lcSync, "nocturna.sync")
Q_LOGGING_CATEGORY(lcLogin, "nocturna.login")
Q_LOGGING_CATEGORY(lcHttp, "nocturna.http")
Q_LOGGING_CATEGORY(lcLostEntry, "nocturna.lostentry")

}  // namespace nocturna
