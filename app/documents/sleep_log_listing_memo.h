#pragma once

#include "app/documents/sleep_log_file.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace nocturna {

// What the log folder and its sub-folders listed at earlier passes of this
// run. A folder's time moves when an entry is added to it, removed or
// renamed, so a folder whose time has not moved lists as before and need not
// be read again: an idle pass then looks at one time per folder instead of
// reading every name of years of history.
//
// It also keeps which files are settled: those the passes have nothing more
// to do with for a while, sent files no longer looked at for changes and old
// files that gave no record. A listing leaves them out, so that an idle pass
// works through the files still open, not through years of history.
class SleepLogListingMemo {
public:
    // How long a settled file stays left out.
    enum class Settled {
        // For the rest of the run (or until the log folder is another).
        forGood,
        // Until the next full walk, or until they are opened again.
        untilFullWalk,
    };

    // A folder time this close before its listing, or after it, is not
    // trusted: a file system that keeps coarse times, or sets a folder's time
    // late, may show the same time after a change made just after the listing.
    static constexpr qint64 unsettledSeconds = 2;
    // Every folder is listed afresh this often, whatever its time says, for
    // the changes a folder's time does not show.
    static constexpr qint64 fullWalkSeconds = 3600;

    // Begins a listing of `logFolder` at `now`, the passes' clock: forgets
    // every listing, and the files settled until a full walk, when a full
    // walk is due, and everything when the folder is another.
    void beginListing(const QString& logFolder, const QDateTime& now);

    // Leaves the files of these keys out of the listings from now on.
    void settle(const QStringList& keys, Settled how);
    // Lists again the files settled until the next full walk.
    void openSettledUntilFullWalk();

    // The sub-folder names the log folder listed, when its time is still
    // `modified` and that time was trusted.
    std::optional<QStringList> subFolderNames(const QDateTime& modified) const;
    // Keeps what the log folder listed, and forgets the sub-folders it no
    // longer holds. `modified` is its time read before the listing, which
    // began at `listedAt` by the file system's clock.
    void keepSubFolderNames(QStringList names, const QDateTime& modified, const QDateTime& listedAt);

    // The files a sub-folder listed that are not settled, when its time is
    // still `modified` and that time was trusted.
    std::optional<QList<SleepLogFile>> filesOf(const QString& subName, const QDateTime& modified) const;
    // Keeps what a sub-folder listed; yields those of its files that are not
    // settled.
    QList<SleepLogFile> keepFilesOf(const QString& subName, QList<SleepLogFile> files, const QDateTime& modified,
                                    const QDateTime& listedAt);

private:
    struct Kept {
        QDateTime modified;
        bool trusted = false;
    };
    static Kept keptAs(const QDateTime& modified, const QDateTime& listedAt);
    static bool stillCurrent(const Kept& kept, const QDateTime& modified) {
        return kept.trusted && kept.modified == modified;
    }

    QString logFolder_;
    QDateTime lastFullWalk_;
    std::optional<Kept> root_;
    QStringList subNames_;
    struct KeptFiles {
        Kept kept;
        QList<SleepLogFile> files;
        // The files not settled, in the listing's order.
        QList<SleepLogFile> open;
    };
    bool isSettled(const QString& key) const {
        return settledForGood_.contains(key) || settledUntilWalk_.contains(key);
    }
    QList<SleepLogFile> openAmong(const QList<SleepLogFile>& files) const;

    QHash<QString, KeptFiles> subFolders_;
    QSet<QString> settledForGood_;
    QSet<QString> settledUntilWalk_;
};

}  // namespace nocturna
