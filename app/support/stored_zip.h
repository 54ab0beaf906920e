#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace nocturna {

// An archive too large for the plain zip format (4 GiB, 65,535 entries).
class ZipTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A zip archive built in memory whose entries are stored, not compressed.
// Written by hand: Qt has no public zip writer, and neither libzip,
// libarchive nor zlib is there for the Windows build; the support file is a
// few megabytes of text, so leaving it uncompressed costs nothing that
// matters. Entry names are UTF-8 and flagged so.
class StoredZip {
public:
    // Every entry is dated `modified` (local time, as zip tools show it).
    explicit StoredZip(QDateTime modified);

    // Appends an entry. Throws ZipTooLarge when the archive would pass the
    // format's limits.
    void add(const QString& name, const QByteArray& content);
    // The whole archive: the entries, their directory and its end.
    QByteArray finished() const;

private:
    QByteArray entries_;
    QByteArray directory_;
    quint16 entryCount_ = 0;
    quint16 dosTime_;
    quint16 dosDate_;
};

// The CRC-32 of zip (and of PNG and gzip): polynomial 0xEDB88320, reflected.
quint32 zipCrc32(const QByteArray& bytes);

}  // namespace nocturna
