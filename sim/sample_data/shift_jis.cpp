/*
 * Encodes text through encodeShiftJis and turns its empty result into an exception, so that
 * callers need no check of their own.
 */
#include "sim/sample_data/shift_jis.h"

#include "app/text/shift_jis.h"

#include <stdexcept>

namespace nocturna::sim {

QByteArray toShiftJis(const QString& text) {
    std::optional<QByteArray> bytes = encodeShiftJis(text);
    if (!bytes) {
        throw std::invalid_argument(
            "cannot encode sample data: text has characters without a "
            "Shift_JIS form");
    }
    return *std::move(bytes);
}

}  // namespace nocturna::sim
