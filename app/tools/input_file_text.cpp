#include "tools/input_file_text.h"

#include "platform/console.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

namespace nocturna {

QString decodeSensorText(const QByteArray& bytes, const QString& fallbackNotice) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    printConsoleLine(fallbackNotice);
    QStringDecoder shiftJis("Shift_JIS");
    if (!shiftJis.isValid()) {
        throw std::runtime_error("this system has no Shift_JIS decoder");
    }
    return shiftJis.decode(bytes);
}

QString readSensorFile(const QString& path, const QString& fallbackNotice) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    return decodeSensorText(file.readAll(), fallbackNotice);
}

}  // namespace nocturna
