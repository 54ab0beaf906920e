#pragma once

#include "app/tools/default_config.h"

#include <QByteArrayView>
#include <QString>

namespace nocturna {

// The bytes of a configuration file as a configuration. Throws ConfigError
// when they are not valid JSON or hold a wrong value; its message is worded to
// follow the file's name ("is not valid JSON (...)", "is invalid: ...") and
// never quotes the bytes, which may hold the password.
DefaultConfig readConfiguration(QByteArrayView bytes);

// The configuration as it is logged: its nine keys once each, as read, in one
// line of JSON, the password masked and every text cut to a bounded length.
QString configurationLogText(const DefaultConfig& config);

}  // namespace nocturna
