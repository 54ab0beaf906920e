#pragma once

#include "app/config/configuration.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>
#include <stdexcept>

namespace nocturna {

// Configuration bytes that are not JSON at all. The message is worded to
// follow the file's name ("is not valid JSON (...)") and never quotes the
// bytes, which may hold the password.
class ConfigNotJson : public std::runtime_error {
public:
    // Without a byte: the syntax is sound but a number is too large to hold.
    explicit ConfigNotJson(std::optional<std::size_t> syntaxErrorByte);

    std::optional<std::size_t> syntaxErrorByte() const { return syntaxErrorByte_; }

private:
    std::optional<std::size_t> syntaxErrorByte_;
};

// The bytes of a configuration file as a configuration. Throws ConfigNotJson
// when they are not valid JSON and ConfigError when they hold a wrong value.
Configuration readConfiguration(QByteArrayView bytes);

// The configuration as it is logged: its nine keys once each, as read, in one
// line of JSON, the password masked and every text cut to a bounded length.
QString configurationLogText(const Configuration& config);

}  // namespace nocturna
