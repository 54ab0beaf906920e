/*
 * Checks that listing a log folder through a memo kept between calls gives the same keys as a
 * listing with an empty memo, and pins down when the memo may skip reading a folder. The tests
 * change files, folder times or the test clock and then list again through the fixture's shared
 * memo. Folder times are set from the real system clock, while the hourly full walk follows the
 * test clock handed to each listing. A listing must run before a change for the memo to have
 * something to rely on.
 */
#include "app/documents/sleep_log_files.h"
#include "app/documents/sleep_log_listing_memo.h"
#include "tests/support/folder_time.h"
#include "tests/support/temp_home.h"

#include <QDir>

#include <chrono>

namespace nocturna::testing {
namespace {

// Listings of a log folder through one memo, as the passes of one run make
// them, against listings that read every folder.
class SleepLogListing : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        root = makeFolder(QStringLiteral("sleep"));
        writeFile(root + "/A_NemuriScan/a1.csv", "a1");
        writeFile(root + "/B_NemuriScan/b1.csv", "b1");
        // Dated only after all the writes, because adding an entry moves the time of the folder
        // that holds it. The root comes under this too: making the two sub-folders moved its time.
        settle(root + "/A_NemuriScan");
        settle(root + "/B_NemuriScan");
        settle(root);
    }
    QStringList listed() {
        return sleepLogKeys(listSleepLogFiles(platform->pathSeparator(), root, memo, clock->now()));
    }
    QStringList listedAfresh() {
        // A memo without history knows no folder, so each one is read. It is local, so the
        // reference listing leaves the shared memo as it was.
        SleepLogListingMemo fresh;
        return sleepLogKeys(listSleepLogFiles(platform->pathSeparator(), root, fresh, clock->now()));
    }
    // Gives a folder the time it had `secondsAgo` before now.
    static void dateFolder(const QString& folder, std::chrono::seconds secondsAgo) {
        // A negative `secondsAgo` gives a time in the future.
        setFolderTime(folder, std::chrono::system_clock::now() - secondsAgo);
    }
    // Dates a folder clearly before its next listing, as a folder left alone is.
    static void settle(const QString& folder) { dateFolder(folder, std::chrono::hours(1)); }
    // Adds a file to a folder that keeps the time it had, as a file system
    // with coarse or late folder times may show it.
    void addKeepingFolderTime(const QString& folder, const QString& name) {
        // Must be read before the write, which moves the folder's time.
        const auto before = folderTime(folder);
        writeFile(folder + '/' + name, "new");
        setFolderTime(folder, before);
    }

    QString root;
    SleepLogListingMemo memo;
};

TEST_F(SleepLogListing, FindsWhatAFolderTimeShowsInTheOrderAFullListingGives) {
    // The lists are compared unsorted, so order counts as well as content.
    ASSERT_EQ(listed(), listedAfresh());
    ASSERT_EQ(listed().size(), 2);

    // Moves the time of A_NemuriScan only; the root gains no entry and keeps its hour-old time.
    writeFile(root + "/A_NemuriScan/a2.csv", "a2");
    EXPECT_TRUE(listed().contains("A_NemuriScan/a2.csv"));
    EXPECT_EQ(listed(), listedAfresh());

    // Here the root's time moves, which is how a new sub-folder is noticed.
    writeFile(root + "/C_NemuriScan/c1.csv", "c1");
    EXPECT_TRUE(listed().contains("C_NemuriScan/c1.csv"));
    EXPECT_EQ(listed(), listedAfresh());

    ASSERT_TRUE(QDir(root + "/B_NemuriScan").removeRecursively());
    EXPECT_FALSE(listed().contains("B_NemuriScan/b1.csv"));
    EXPECT_EQ(listed(), listedAfresh());
}

TEST_F(SleepLogListing, ASettledFolderWhoseTimeDidNotMoveIsNotReadAgainUntilTheHourlyFullWalk) {
    listed();
    addKeepingFolderTime(root + "/A_NemuriScan", "hidden.csv");
    EXPECT_FALSE(listed().contains("A_NemuriScan/hidden.csv"));
    // One second short of the full walk the file is still hidden. The next second reaches exactly
    // `fullWalkSeconds`, so the limit itself already counts as due.
    clock->advanceSeconds(SleepLogListingMemo::fullWalkSeconds - 1);
    EXPECT_FALSE(listed().contains("A_NemuriScan/hidden.csv"));
    clock->advanceSeconds(1);
    EXPECT_TRUE(listed().contains("A_NemuriScan/hidden.csv"));
}

TEST_F(SleepLogListing, AClockSetBackOrAnotherLogFolderListsEverythingAgain) {
    listed();
    addKeepingFolderTime(root + "/A_NemuriScan", "hidden.csv");
    // One second back is enough to make the memo list everything again.
    clock->advanceSeconds(-1);
    EXPECT_TRUE(listed().contains("A_NemuriScan/hidden.csv"));

    // Added after the listing above, so only the detour through the other folder can bring it to
    // light.
    addKeepingFolderTime(root + "/A_NemuriScan", "hidden2.csv");
    const QString other = makeFolder(QStringLiteral("other"));
    listSleepLogFiles(platform->pathSeparator(), other, memo, clock->now());
    EXPECT_TRUE(listed().contains("A_NemuriScan/hidden2.csv"));
}

TEST_F(SleepLogListing, AFolderTimeCloseToItsListingIsNotTrustedAndTheFolderIsListedAgain) {
    const struct {
        const char* name;
        QString folder;
        std::chrono::seconds secondsAgo;
    } cases[] = {
        {"a sub-folder dated a second before the listing", root + "/A_NemuriScan", std::chrono::seconds(1)},
        {"a sub-folder dated after the listing", root + "/A_NemuriScan", std::chrono::seconds(-30)},
        {"the log folder dated a second before the listing", root, std::chrono::seconds(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dateFolder(c.folder, c.secondsAgo);
        // The memo records the folder with its doubtful time here, before the late file arrives.
        listed();
        const QString sub = c.folder == root ? root + "/D_NemuriScan" : c.folder;
        // The cases share one tree, so the key count keeps the names apart: 2 files at first give
        // late2.csv, then late3.csv and late4.csv.
        const QString name = QStringLiteral("late%1.csv").arg(listedAfresh().size());
        // The late file comes in a new sub-folder, so it is the root's time that has to be put
        // back, not that of the folder receiving the file.
        if (c.folder == root) {
            const auto before = folderTime(root);
            writeFile(sub + '/' + name, "late");
            setFolderTime(root, before);
        } else {
            addKeepingFolderTime(sub, name);
        }
        EXPECT_EQ(listed(), listedAfresh());
        EXPECT_TRUE(listed().contains(QFileInfo(sub).fileName() + '/' + name));
    }
}

TEST_F(SleepLogListing, SettledFilesAreLeftOutForGoodOrUntilTheFullWalk) {
    using Settled = SleepLogListingMemo::Settled;
    // Sorted because this test is about which keys appear, not their order.
    const auto listedSorted = [this] {
        QStringList keys = listed();
        keys.sort();
        return keys;
    };
    listed();
    memo.settle({"A_NemuriScan/a1.csv"}, Settled::forGood);
    memo.settle({"B_NemuriScan/b1.csv"}, Settled::untilFullWalk);
    EXPECT_EQ(listedSorted(), QStringList());

    // A folder read again still leaves its settled files out.
    writeFile(root + "/A_NemuriScan/a2.csv", "a2");
    writeFile(root + "/B_NemuriScan/b2.csv", "b2");
    EXPECT_EQ(listedSorted(), QStringList({"A_NemuriScan/a2.csv", "B_NemuriScan/b2.csv"}));

    // Brings back b1.csv alone; a1.csv was settled for good.
    memo.openSettledUntilFullWalk();
    EXPECT_EQ(listedSorted(), QStringList({"A_NemuriScan/a2.csv", "B_NemuriScan/b1.csv", "B_NemuriScan/b2.csv"}));

    // Settled once more, so that its return below is the work of the full walk.
    memo.settle({"B_NemuriScan/b1.csv"}, Settled::untilFullWalk);
    clock->advanceSeconds(SleepLogListingMemo::fullWalkSeconds);
    EXPECT_EQ(listedSorted(), QStringList({"A_NemuriScan/a2.csv", "B_NemuriScan/b1.csv", "B_NemuriScan/b2.csv"}));

    // Another log folder forgets what was settled in this one.
    listSleepLogFiles(platform->pathSeparator(), makeFolder(QStringLiteral("other")), memo, clock->now());
    EXPECT_EQ(listed(), listedAfresh());
}

}  // namespace
}  // namespace nocturna::testing
