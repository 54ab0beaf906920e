/*
 * Reads a zip archive of uncompressed entries strictly, so that a test fails on a malformed
 * archive and not only on wrong content. The end record leads to the central directory, each
 * directory entry to its local header, and that header to the content. Every multi-byte field goes
 * through read16 or read32, which throw when an offset points outside the archive.
 */
#include "tests/support/zip_entries.h"

#include "app/support/stored_zip.h"

#include <QFile>
#include <QtEndian>

#include <stdexcept>
#include <string>

namespace nocturna::testing {
namespace {

quint32 read32(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 4 > bytes.size()) {
        throw std::runtime_error("zip: a field lies beyond the end at " + std::to_string(at));
    }
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 read16(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 2 > bytes.size()) {
        throw std::runtime_error("zip: a field lies beyond the end at " + std::to_string(at));
    }
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

}  // namespace

std::map<QString, QByteArray> unzipStored(const QByteArray& archive) {
    // The end record is expected in exactly the last 22 bytes, so an archive with a trailing
    // comment is rejected. In an archive of 122 bytes it starts at 100, the entry count lies at
    // 110 and the directory's offset at 116.
    const qsizetype end = archive.size() - 22;
    if (end < 0 || read32(archive, end) != 0x06054b50) {
        throw std::runtime_error("zip: no end of central directory");
    }
    const quint16 count = read16(archive, end + 10);
    qsizetype at = read32(archive, end + 16);
    std::map<QString, QByteArray> entries;
    for (quint16 i = 0; i < count; ++i) {
        if (read32(archive, at) != 0x02014b50) {
            throw std::runtime_error("zip: a directory entry has no signature");
        }
        const quint16 method = read16(archive, at + 10);
        const quint32 crc = read32(archive, at + 16);
        const quint32 packedSize = read32(archive, at + 20);
        const quint32 size = read32(archive, at + 24);
        const quint16 nameLength = read16(archive, at + 28);
        const qsizetype skipped = read16(archive, at + 30) + read16(archive, at + 32);
        const qsizetype local = read32(archive, at + 42);
        const QString name = QString::fromUtf8(archive.mid(at + 46, nameLength));
        // Moves on to the next directory entry: with a 5-byte name and no extra field or comment,
        // 51 bytes further. The fields of this entry have been read by now.
        at += 46 + nameLength + skipped;
        if (method != 0 || packedSize != size) {
            throw std::runtime_error("zip: " + name.toStdString() + " is not stored");
        }
        if (read32(archive, local) != 0x04034b50 || read32(archive, local + 14) != crc ||
            read32(archive, local + 22) != size || read16(archive, local + 26) != nameLength ||
            archive.mid(local + 30, nameLength) != name.toUtf8()) {
            throw std::runtime_error("zip: the local header of " + name.toStdString() +
                                     " differs from its directory entry");
        }
        // The extra field's length is read from the local header, as it may differ from the
        // directory's. mid() shortens a range that runs past the end, so cut content shows up as a
        // wrong size below.
        const QByteArray content = archive.mid(local + 30 + nameLength + read16(archive, local + 28), size);
        if (content.size() != qsizetype(size) || zipCrc32(content) != crc) {
            throw std::runtime_error("zip: the content of " + name.toStdString() + " does not match its size and CRC");
        }
        // emplace keeps the first entry of a name, so a repeated name has to be caught here or it
        // would vanish unseen.
        if (!entries.emplace(name, content).second) {
            throw std::runtime_error("zip: " + name.toStdString() + " is there twice");
        }
    }
    return entries;
}

std::map<QString, QByteArray> unzipStoredFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("zip: cannot open " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    return unzipStored(file.readAll());
}

}  // namespace nocturna::testing
