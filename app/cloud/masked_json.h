#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace nocturna {

// The JSON text of a value with the values of "pw", "token" and
// "accesstoken", and the residents' names and notes ("sensor_uname",
// "sensor_rname"), masked at any depth: the only form in which request and
// reply bodies reach the console or the log files.
QString maskedJsonText(const nlohmann::ordered_json& value);

// The same text without copying the value: its masked values are hidden while
// it is written and put back before this returns, so the value ends unchanged.
QString maskedJsonTextInPlace(nlohmann::ordered_json& value);

// A reply body as the console and the log files show it. A body that was
// kept as text because its content type did not say JSON is masked all the
// same when the text holds JSON. Other text is shown as it came, except in the
// replies of the login and token-refresh paths, which carry tokens: there only
// its length is shown.
QString maskedReplyText(const QString& path, const nlohmann::ordered_json& body);

// The same for a toast: text without JSON quotes.
QString maskedReplyPlainText(const QString& path, const nlohmann::ordered_json& body);

// The text with each text that maskedJsonText would mask in `value` (at any
// depth) masked wherever it appears, for messages that may quote what they
// failed on.
QString maskSecretsIn(QString text, const nlohmann::ordered_json& value);

}  // namespace nocturna
