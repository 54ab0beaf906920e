#include "sim/sample_data/shift_jis.h"

#include <QStringEncoder>
#include <stdexcept>

namespace nocturna::sim {

QByteArray toShiftJis(const QString& text) {
    QStringEncoder encoder("Shift_JIS");
    if (!encoder.isValid()) {
        throw std::runtime_error("cannot encode sample data: no Shift_JIS encoder available");
    }
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        throw std::invalid_argument(
            "cannot encode sample data: text has characters without a "
            "Shift_JIS form");
    }
    return bytes;
}

}  // namespace nocturna::sim
