#pragma once

class QCoreApplication;

namespace nocturna {

// The application's own entry, run by the host program once the Qt
// application object exists and the native plugin is registered. Returns the
// process exit code: 0 done, 1 start-up or work failed, 2 bad command line.
int appMain(QCoreApplication& app);

}  // namespace nocturna
