#pragma once

#include "app/scan/scan_cycle.h"
#include "bench/pass_stall/sample_tree_contents.h"

#include <QStringList>

namespace nocturna::bench {

// Why a first cycle over a fresh record did not deliver the whole tree, one
// line per fault: the cycle's own report and what the stand-in received must
// both show every analysis and every alarm of a known kind,
// nothing skipped or failed. Empty when it did. A tree with no analysis to
// send is a fault too: there would be nothing to measure.
QStringList deliveryFaults(const ScanCycleReport& report, const SampleTreeContents& tree,
                           const ReceivedItems& received);

}  // namespace nocturna::bench
