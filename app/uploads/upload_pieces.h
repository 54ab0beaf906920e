#pragma once

#include <QtGlobal>

#include <vector>

namespace nocturna {

// How large one upload may grow, in items and in body bytes. A backlog
// larger than that goes in consecutive uploads, each recorded after its own
// reply, so that a stop between them loses nothing and sends nothing twice,
// and a front end that refuses large bodies still lets the items through.
struct UploadBound {
    qsizetype items;
    qsizetype bodyBytes;
};

// A night analysis takes about 480 bytes of body and an alarm about 210, so
// a normal pass of a few dozen nights or alarms stays one upload, and 500 of
// either stay well under the body bound, which a common front end allows.
inline constexpr UploadBound defaultUploadBound{.items = 500, .bodyBytes = 1024 * 1024};

// Room in the body for what an upload carries besides its items: the office
// code, the access token and the keys around them.
inline constexpr qsizetype uploadEnvelopeBytes = 4096;

// The items [begin, end) of a pass, in the pass's order.
struct UploadPiece {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype size() const { return end - begin; }
    bool operator==(const UploadPiece&) const = default;
};

// Cuts items of the given sizes (each as sent, in bytes) into consecutive
// pieces of at most `bound.items` items whose body stays within
// `bound.bodyBytes`, counting the envelope and a separator per item. An item
// too large for any piece goes alone, for the cloud to judge.
std::vector<UploadPiece> cutIntoPieces(const std::vector<qsizetype>& itemBytes, UploadBound bound);

// The size of each item as it is sent: its compact JSON.
template <typename Item>
std::vector<qsizetype> bytesAsSent(const std::vector<Item>& items) {
    std::vector<qsizetype> bytes;
    bytes.reserve(items.size());
    for (const Item& item : items) {
        bytes.push_back(qsizetype(item.toJson().dump().size()));
    }
    return bytes;
}

}  // namespace nocturna
