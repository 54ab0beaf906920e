// The state file is written by another program and may be cut, damaged or
// hostile. Reading it must end in sensors or nothing, quickly, whatever it
// holds: a crash, a sanitizer report or a slow input (-timeout) is a finding.
#include "app/documents/state_document.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nocturna::readSensors(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
