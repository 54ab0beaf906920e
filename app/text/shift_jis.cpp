#include "app/text/shift_jis.h"

#include <limits>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#endif

namespace nocturna {
namespace {

bool isFirstOfPair(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
bool isSecondOfPair(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

#ifdef _WIN32

constexpr UINT codePage = 932;

int apiLength(qsizetype size) {
    if (size > std::numeric_limits<int>::max() / 2) {
        throw std::length_error("text too long for the code page conversion");
    }
    return int(size);
}

#else

// Qt's converter follows IBM's form of the code page, which trades three
// control codes around; in Windows' form, as in ASCII, each is itself.
char16_t windowsControlCode(char16_t converted) {
    switch (converted) {
        case 0x1C:
            return 0x1A;
        case 0x7F:
            return 0x1C;
        case 0x1A:
            return 0x7F;
        default:
            return converted;
    }
}

char16_t ibmControlCode(char16_t character) {
    switch (character) {
        case 0x1A:
            return 0x1C;
        case 0x1C:
            return 0x7F;
        case 0x7F:
            return 0x1A;
        default:
            return character;
    }
}

bool isTradedControlCode(char16_t character) { return character == 0x1A || character == 0x1C || character == 0x7F; }

#endif

#ifdef _WIN32

// Windows gives the single bytes 0x80, 0xA0 and 0xFD to 0xFF characters of
// their own (U+0080 and private ones) where the code page's table names
// none; elsewhere they are no Shift_JIS, and they are not here either, so
// that a file reads the same on every system.
bool holdsByteOutsideTheTable(QByteArrayView bytes) {
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (isFirstOfPair(byte) && at + 1 < bytes.size()) {
            ++at;
        } else if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) {
            return true;
        }
    }
    return false;
}

#endif

}  // namespace

#ifdef _WIN32

std::optional<QString> decodeShiftJis(QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        return QString();
    }
    if (holdsByteOutsideTheTable(bytes)) {
        return std::nullopt;
    }
    // Never more characters than bytes.
    const int size = apiLength(bytes.size());
    QString text(size, Qt::Uninitialized);
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                                           reinterpret_cast<wchar_t*>(text.data()), size);
    if (length == 0) {
        return std::nullopt;
    }
    text.truncate(length);
    return text;
}

std::optional<QByteArray> encodeShiftJis(QStringView text) {
    if (text.isEmpty()) {
        return QByteArray();
    }
    // Never more than two bytes a character.
    const int size = apiLength(text.size());
    QByteArray bytes(qsizetype(size) * 2, Qt::Uninitialized);
    BOOL replaced = FALSE;
    const int length =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(text.utf16()), size,
                            bytes.data(), size * 2, nullptr, &replaced);
    if (length == 0 || replaced) {
        return std::nullopt;
    }
    bytes.truncate(length);
    return bytes;
}

#else

std::optional<QString> decodeShiftJis(QByteArrayView bytes) {
    // Stateless: a pair cut off at the end is malformed, not pending.
    QStringDecoder decoder("Shift_JIS", QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        throw std::runtime_error("this Qt build has no Shift_JIS decoder");
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    if (std::any_of(bytes.begin(), bytes.end(), [](char byte) { return isTradedControlCode(char16_t(byte)); })) {
        for (QChar& character : text) {
            character = QChar(windowsControlCode(character.unicode()));
        }
    }
    return text;
}

std::optional<QByteArray> encodeShiftJis(QStringView text) {
    QStringEncoder encoder("Shift_JIS", QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) {
        throw std::runtime_error("this Qt build has no Shift_JIS encoder");
    }
    QByteArray bytes;
    if (std::any_of(text.begin(), text.end(),
                    [](QChar character) { return isTradedControlCode(character.unicode()); })) {
        QString traded = text.toString();
        for (QChar& character : traded) {
            character = QChar(ibmControlCode(character.unicode()));
        }
        bytes = encoder.encode(traded);
    } else {
        bytes = encoder.encode(text);
    }
    if (encoder.hasError()) {
        return std::nullopt;
    }
    return bytes;
}

#endif

QString decodeShiftJisReplacingInvalid(QByteArrayView bytes) {
    if (std::optional<QString> text = decodeShiftJis(bytes)) {
        return *std::move(text);
    }
    // Character by character: a first byte of a pair takes the next byte
    // along when that can be a second one; otherwise it stands alone and the
    // next byte starts a character of its own.
    QString text;
    text.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const bool pair = at + 1 < bytes.size() && isFirstOfPair(static_cast<unsigned char>(bytes[at])) &&
                          isSecondOfPair(static_cast<unsigned char>(bytes[at + 1]));
        const qsizetype length = pair ? 2 : 1;
        if (const std::optional<QString> character = decodeShiftJis(bytes.sliced(at, length))) {
            text += *character;
        } else {
            text += QChar::ReplacementCharacter;
        }
        at += length;
    }
    return text;
}

}  // namespace nocturna
