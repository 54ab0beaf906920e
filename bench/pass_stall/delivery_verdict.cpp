/*
 * Checks one scan cycle against the sample tree and lists each mismatch as a line of text; an
 * empty list means that all checks passed. The cycle's own counts and those of the receiving side
 * are each compared with the tree, so a cycle that reports more than arrived is noticed. No check
 * stops the others.
 */
#include "bench/pass_stall/delivery_verdict.h"

namespace nocturna::bench {
namespace {

void expectEqual(QStringList& faults, const char* what, int found, int expected) {
    if (found != expected) {
        // Two failures where none are expected read "sleep logs failed: 2, expected 0". The name
        // is filled in first, so it must hold no % marker itself.
        faults << QStringLiteral("%1: %2, expected %3").arg(QLatin1String(what)).arg(found).arg(expected);
    }
}

}  // namespace

QStringList deliveryFaults(const ScanCycleReport& report, const SampleTreeContents& tree,
                           const ReceivedItems& received) {
    QStringList faults;
    // With an empty tree the comparisons below could pass as 0 against 0 and prove nothing.
    if (tree.analysableFiles == 0) {
        faults << QStringLiteral("the tree holds no sleep log to analyse");
    }
    if (!report.completed) {
        faults << QStringLiteral("the cycle did not complete") +
                      (report.recordProblem.isEmpty() ? QString() : QStringLiteral(": ") + report.recordProblem);
    }
    expectEqual(faults, "analyses the cycle counts as sent", report.sleepLogs.sent, tree.analysableFiles);
    expectEqual(faults, "sleep logs skipped", report.sleepLogs.skipped, 0);
    expectEqual(faults, "sleep logs failed", report.sleepLogs.failed, 0);
    expectEqual(faults, "alarms the cycle counts as sent", report.alarms.sent, tree.knownAlarms);
    expectEqual(faults, "alarms skipped", report.alarms.skipped, 0);
    expectEqual(faults, "alarms failed", report.alarms.failed, 0);
    // A backlog larger than one upload goes in several, each within the bound.
    if (received.analysisRequests < 1) {
        faults << QStringLiteral("the stand-in received no analysis upload");
    }
    expectEqual(faults, "analyses the stand-in received", received.analyses, tree.analysableFiles);
    expectEqual(faults, "alarms the stand-in received", received.alarms, tree.knownAlarms);
    return faults;
}

}  // namespace nocturna::bench
