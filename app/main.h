#pragma once

#include <memory>

class QCoreApplication;

namespace nocturna {

class MethodChannel;

// The application's own entry, run by the host program once the Qt
// application object exists and the native plugin is registered, reached
// through `channel` for the run. Returns the process exit code: 0 done, 1
// start-up or work failed, 2 bad command line.
int appMain(QCoreApplication& app, std::shared_ptr<MethodChannel> channel);

}  // namespace nocturna
