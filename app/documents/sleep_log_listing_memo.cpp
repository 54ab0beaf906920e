/*
 * Remembers what the log folder and its sub-folders listed, and which files are settled.
 * beginListing() has to come first in a pass, as it may drop every listing kept so far. An empty
 * answer from subFolderNames() or filesOf() means the folder must be read and handed to
 * keepSubFolderNames() or keepFilesOf(). Each sub-folder holds its full listing beside the open
 * files, which settle() narrows and openSettledUntilFullWalk() rebuilds.
 */
#include "app/documents/sleep_log_listing_memo.h"

#include <QSet>

namespace nocturna {

void SleepLogListingMemo::beginListing(const QString& logFolder, const QDateTime& now) {
    // A clock set back counts as a full walk due.
    const bool walkDue =
        !lastFullWalk_.isValid() || now < lastFullWalk_ || lastFullWalk_.secsTo(now) >= fullWalkSeconds;
    if (!walkDue && logFolder == logFolder_) {
        return;
    }
    if (logFolder != logFolder_) {
        // A full walk keeps these keys; another folder drops them.
        settledForGood_.clear();
    }
    settledUntilWalk_.clear();
    logFolder_ = logFolder;
    lastFullWalk_ = now;
    root_.reset();
    subNames_.clear();
    subFolders_.clear();
}

SleepLogListingMemo::Kept SleepLogListingMemo::keptAs(const QDateTime& modified, const QDateTime& listedAt) {
    // With a listing at 12:00:10, a time of 12:00:07 is trusted and 12:00:08 is not. An untrusted
    // time never matches in stillCurrent(), so the folder is read again.
    return {.modified = modified, .trusted = modified.isValid() && modified < listedAt.addSecs(-unsettledSeconds)};
}

std::optional<QStringList> SleepLogListingMemo::subFolderNames(const QDateTime& modified) const {
    if (!root_ || !stillCurrent(*root_, modified)) {
        return std::nullopt;
    }
    return subNames_;
}

void SleepLogListingMemo::keepSubFolderNames(QStringList names, const QDateTime& modified, const QDateTime& listedAt) {
    const QSet<QString> held(names.cbegin(), names.cend());
    for (auto kept = subFolders_.begin(); kept != subFolders_.end();) {
        if (held.contains(kept.key())) {
            ++kept;
        } else {
            kept = subFolders_.erase(kept);
        }
    }
    root_ = keptAs(modified, listedAt);
    subNames_ = std::move(names);
}

std::optional<QList<SleepLogFile>> SleepLogListingMemo::filesOf(const QString& subName,
                                                                const QDateTime& modified) const {
    const auto kept = subFolders_.constFind(subName);
    if (kept == subFolders_.constEnd() || !stillCurrent(kept->kept, modified)) {
        return std::nullopt;
    }
    return kept->open;
}

QList<SleepLogFile> SleepLogListingMemo::keepFilesOf(const QString& subName, QList<SleepLogFile> files,
                                                     const QDateTime& modified, const QDateTime& listedAt) {
    QList<SleepLogFile> open = openAmong(files);
    // The open files are picked out before the full list is moved away.
    subFolders_.insert(subName, {keptAs(modified, listedAt), std::move(files), open});
    return open;
}

QList<SleepLogFile> SleepLogListingMemo::openAmong(const QList<SleepLogFile>& files) const {
    QList<SleepLogFile> open;
    for (const SleepLogFile& file : files) {
        if (!isSettled(file.key)) {
            open.append(file);
        }
    }
    return open;
}

void SleepLogListingMemo::settle(const QStringList& keys, Settled how) {
    QSet<QString>& settled = how == Settled::forGood ? settledForGood_ : settledUntilWalk_;
    QSet<QString> subNames;
    for (const QString& key : keys) {
        settled.insert(key);
        // The part of the key before the first slash is the sub-folder's name, as used in
        // subFolders_.
        subNames.insert(key.left(key.indexOf(QChar('/'))));
    }
    // Only the open files of the sub-folders concerned are looked at.
    for (const QString& subName : subNames) {
        const auto kept = subFolders_.find(subName);
        if (kept != subFolders_.end()) {
            // Settling can only remove files, so filtering the open ones again is enough.
            kept->open = openAmong(kept->open);
        }
    }
}

void SleepLogListingMemo::openSettledUntilFullWalk() {
    if (settledUntilWalk_.isEmpty()) {
        return;
    }
    settledUntilWalk_.clear();
    for (KeptFiles& kept : subFolders_) {
        // This starts from the full listing, because the files to bring back are no longer among
        // the open ones.
        kept.open = openAmong(kept.files);
    }
}

}  // namespace nocturna
