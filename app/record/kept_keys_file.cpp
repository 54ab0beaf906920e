/*
 * Keeps two lists of keys in one JSON file and reads, extends and deletes that file. Adding is a
 * read, merge and rewrite: readKeptKeys loads both lists, addKeptKeys extends one of them, and
 * documentOf turns both back into the file's whole content. Nothing is cached between calls, so
 * the file is the only state.
 */
#include "app/record/kept_keys_file.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace nocturna {
namespace {

using Json = nlohmann::ordered_json;

const char* memberName(KeyTable table) { return table == KeyTable::fileNames ? "SaveFileName" : "SaveAlarmDate"; }

QString failure(const QString& what, const QString& path, const QString& why) {
    return QStringLiteral("the kept keys file %1 cannot be %2: %3").arg(path, what, why);
}

[[noreturn]] void fail(const QString& what, const QString& path, const QString& why) {
    throw std::runtime_error(failure(what, path, why).toStdString());
}

[[noreturn]] void failToRead(const QString& path, const QString& why) {
    throw KeptKeysUnreadable(failure(QStringLiteral("read"), path, why).toStdString());
}

// A missing member means no keys, while a wrong type fails the read of the whole file:
// {"SaveFileName": ["a"]} gives one file name and no alarm dates.
QStringList keysOfMember(const Json& document, KeyTable table, const QString& path) {
    QStringList keys;
    const auto member = document.find(memberName(table));
    if (member == document.end()) {
        return keys;
    }
    if (!member->is_array()) {
        failToRead(path, QStringLiteral("\"%1\" is not a list").arg(memberName(table)));
    }
    for (const Json& key : *member) {
        if (!key.is_string()) {
            failToRead(path, QStringLiteral("\"%1\" holds a key that is no text").arg(memberName(table)));
        }
        keys.append(QString::fromStdString(key.get<std::string>()));
    }
    return keys;
}

Json documentOf(const KeptKeys& kept) {
    Json document = Json::object();
    // Both members are written, an empty list as [], so a rewrite for one table carries the
    // other's keys along.
    for (KeyTable table : {KeyTable::fileNames, KeyTable::alarmDates}) {
        Json keys = Json::array();
        for (const QString& key : kept.of(table)) {
            keys.push_back(key.toStdString());
        }
        document[memberName(table)] = std::move(keys);
    }
    return document;
}

}  // namespace

QString keptKeysPathFor(const QString& recordPath) { return recordPath + QStringLiteral("-pending"); }

KeptKeys readKeptKeys(const QString& path) {
    KeptKeys kept;
    QFile file(path);
    if (!file.exists()) {
        return kept;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        failToRead(path, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    // With exceptions off, broken text or an empty file parses to a discarded value, which is no
    // object and is refused below.
    const Json document = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!document.is_object()) {
        failToRead(path, QStringLiteral("it is not a JSON object"));
    }
    kept.fileNames = keysOfMember(document, KeyTable::fileNames, path);
    kept.alarmDates = keysOfMember(document, KeyTable::alarmDates, path);
    return kept;
}

void addKeptKeys(const QString& path, KeyTable table, const QStringList& keys) {
    // Throws before anything is written when the present file cannot be read, so the new keys
    // never replace content that was not understood.
    KeptKeys kept = readKeptKeys(path);
    QStringList& list = table == KeyTable::fileNames ? kept.fileNames : kept.alarmDates;
    QSet<QString> known(list.begin(), list.end());
    // Order is kept and repeats are dropped within the new keys too: [a, b] with [b, c, c] becomes
    // [a, b, c].
    for (const QString& key : keys) {
        if (!known.contains(key)) {
            known.insert(key);
            list.append(key);
        }
    }
    const QByteArray bytes = QByteArray::fromStdString(documentOf(kept).dump(1));
    QSaveFile file(path);
    // Only commit puts the temporary in place, so a failed open or short write leaves the old
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        fail(QStringLiteral("written"), path, file.errorString());
    }
}

void removeKeptKeys(const QString& path) {
    QFile file(path);
    if (file.exists() && !file.remove()) {
        fail(QStringLiteral("removed"), path, file.errorString());
    }
}

}  // namespace nocturna
