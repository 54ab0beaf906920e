#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nocturna::testing {

// Record files as the program writes them, and the kinds of damage a disk
// or a hand can do to them. Each writes the file with its own connection,
// closed before it returns.
void writeRecord(const QString& path, const QStringList& fileKeys, const QStringList& alarmKeys);
// Keys "S<n>_NemuriScan/night-<n>.csv" and "2024/03/05 07:04:<n>SN<n>", n from 1.
QStringList sampleFileKeys(int count);
QStringList sampleAlarmKeys(int count);

QByteArray fileBytes(const QString& path);
void cutEnd(const QString& path, qint64 bytes);
// Flips a bit in the header area of the index's root page (a cell pointer of
// a leaf, the right child of an interior page): a fault the quick integrity
// check finds while the table itself still reads.
void breakIndexPage(const QString& path, const QString& indexName);
// Spoils the page type of the first leaf under a table's root page: the rows
// on that leaf can no longer be read, those on the others still can.
void breakFirstLeaf(const QString& path, const QString& table);

}  // namespace nocturna::testing
