/*
 * Groups items greedily, in order, closing a piece when the next item would break either bound.
 */
#include "app/uploads/upload_pieces.h"

namespace nocturna {

std::vector<UploadPiece> cutIntoPieces(const std::vector<qsizetype>& itemBytes, UploadBound bound) {
    std::vector<UploadPiece> pieces;
    const qsizetype count = qsizetype(itemBytes.size());
    UploadPiece piece;
    qsizetype bodyBytes = uploadEnvelopeBytes;
    for (qsizetype item = 0; item < count; ++item) {
        const qsizetype withSeparator = itemBytes[std::size_t(item)] + 1;
        // Under the default bound, two items of 600000 bytes part: the first brings the body to
        // 604097, and the second would bring it to 1204098, above 1048576.
        const bool full = piece.size() >= bound.items || bodyBytes + withSeparator > bound.bodyBytes;
        if (piece.size() > 0 && full) {
            pieces.push_back(piece);
            piece = UploadPiece{item, item};
            bodyBytes = uploadEnvelopeBytes;
        }
        ++piece.end;
        bodyBytes += withSeparator;
    }
    if (piece.size() > 0) {
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace nocturna
