#pragma once

namespace nocturna {

class AppContext;
class Platform;

// On Windows, writes the configuration and the three input folders as one
// compact JSON object to "%USERPROFILE%\.sensorSyncConfig", readable by its
// owner only (it holds the password). Throws when USERPROFILE is not set or
// the file cannot be created.
void writeSyncConfigFile(const AppContext& context, const Platform& platform);

}  // namespace nocturna
