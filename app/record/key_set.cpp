/*
 * Turns a list of keys into JSON text, escaping quotes and backslashes; no keys give [].
 */
#include "app/record/key_set.h"

#include <nlohmann/json.hpp>

namespace nocturna {

std::string keySetParameter(const QStringList& keys) {
    nlohmann::json array = nlohmann::json::array();
    for (const QString& key : keys) {
        array.push_back(key.toStdString());
    }
    return array.dump();
}

}  // namespace nocturna
