/*
 * Builds a zip archive in two growing buffers: one holds each entry's header, name and content,
 * the other the matching directory records. Adding an entry appends to both, and finishing joins
 * them and appends the end record that lets a reader find the directory. Sizes and offsets are
 * 32-bit and the entry count 16-bit, so the limits are checked before the values are written.
 */
#include "app/support/stored_zip.h"

#include <QtEndian>

#include <array>
#include <limits>

namespace nocturna {
namespace {

constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 directoryHeaderSignature = 0x02014b50;
constexpr quint32 directoryEndSignature = 0x06054b50;
// Version 2.0 of the format: the oldest that every reader takes.
constexpr quint16 formatVersion = 20;
// General-purpose flag bit 11: the entry's name is UTF-8.
constexpr quint16 utf8NameFlag = 0x0800;
constexpr quint16 storedMethod = 0;

// Holds, for each byte value, the effect of eight single-bit steps, so that the checksum can take
// a whole byte at once. For 128, seven shifts leave 1 and the eighth gives 0xEDB88320.
std::array<quint32, 256> crcTable() {
    std::array<quint32, 256> table{};
    for (quint32 byte = 0; byte < 256; ++byte) {
        quint32 crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        table[byte] = crc;
    }
    return table;
}

void put16(QByteArray& out, quint16 value) {
    const quint16 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// Low byte first, as zip demands on any machine: 0x04034b50 becomes the bytes 50 4B 03 04, which
// start with "PK".
void put32(QByteArray& out, quint32 value) {
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// Zip dates count from 1980 in two-second steps.
quint16 dosTimeOf(const QTime& time) {
    // Hours start at bit 11, minutes at bit 5: 13:45:30 gives 26624 + 1440 + 15 = 28079, and
    // 13:45:31 gives the same.
    return quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
}

quint16 dosDateOf(const QDate& date) {
    // The year has seven bits, 0 to 127 from 1980, so years outside 1980 to 2107 are moved to the
    // nearer end.
    const int year = qBound(1980, date.year(), 2107);
    return quint16(((year - 1980) << 9) | (date.month() << 5) | date.day());
}

quint32 checkedSize(qsizetype size, const QString& name) {
    if (size < 0 || quint64(size) > std::numeric_limits<quint32>::max()) {
        throw ZipTooLarge(("the support file would pass 4 GiB at " + name).toStdString());
    }
    return quint32(size);
}

}  // namespace

quint32 zipCrc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = crcTable();
    // Starting from all ones and inverting at the end is part of this CRC; empty content gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

StoredZip::StoredZip(QDateTime modified) : dosTime_(dosTimeOf(modified.time())), dosDate_(dosDateOf(modified.date())) {}

void StoredZip::add(const QString& name, const QByteArray& content) {
    if (entryCount_ == std::numeric_limits<quint16>::max()) {
        throw ZipTooLarge("the support file would hold more than 65535 entries");
    }
    const QByteArray encodedName = name.toUtf8();
    // The entry's header will start where the buffer ends now, so the offset must be taken before
    // anything is appended.
    const quint32 offset = checkedSize(entries_.size(), name);
    const quint32 size = checkedSize(content.size(), name);
    // 30 is the length of the fixed part of the local header. All checks come before the first
    // append, so an entry that is refused leaves the archive as it was.
    checkedSize(entries_.size() + 30 + encodedName.size() + content.size(), name);
    const quint32 crc = zipCrc32(content);

    put32(entries_, localHeaderSignature);
    put16(entries_, formatVersion);
    put16(entries_, utf8NameFlag);
    put16(entries_, storedMethod);
    put16(entries_, dosTime_);
    put16(entries_, dosDate_);
    put32(entries_, crc);
    // The size is written twice, as compressed and as uncompressed size, which are equal for a
    // stored entry.
    put32(entries_, size);
    put32(entries_, size);
    put16(entries_, quint16(encodedName.size()));
    put16(entries_, 0);
    entries_.append(encodedName);
    entries_.append(content);

    put32(directory_, directoryHeaderSignature);
    put16(directory_, formatVersion);
    put16(directory_, formatVersion);
    put16(directory_, utf8NameFlag);
    put16(directory_, storedMethod);
    put16(directory_, dosTime_);
    put16(directory_, dosDate_);
    put32(directory_, crc);
    put32(directory_, size);
    put32(directory_, size);
    put16(directory_, quint16(encodedName.size()));
    put16(directory_, 0);  // extra field
    put16(directory_, 0);  // comment
    put16(directory_, 0);  // disk number
    put16(directory_, 0);  // internal attributes
    put32(directory_, 0);  // external attributes
    put32(directory_, offset);
    directory_.append(encodedName);
    ++entryCount_;
}

QByteArray StoredZip::finished() const {
    QByteArray archive = entries_ + directory_;
    // 22 is the length of the end record without a comment. The directory counts towards the limit
    // only here, so this can throw even when every add() succeeded.
    checkedSize(archive.size() + 22, QStringLiteral("its directory"));
    put32(archive, directoryEndSignature);
    put16(archive, 0);  // this disk
    put16(archive, 0);  // the disk where the directory starts
    put16(archive, entryCount_);
    put16(archive, entryCount_);
    put32(archive, quint32(directory_.size()));
    // The directory starts right after the entries, so their length is its offset.
    put32(archive, quint32(entries_.size()));
    put16(archive, 0);  // comment
    return archive;
}

}  // namespace nocturna
