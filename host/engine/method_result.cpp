/*
 * Encodes a reply and sends it, marking itself answered beforehand.
 */
#include "host/engine/method_result.h"

namespace host_engine {

void MethodResult::send(const MethodReply& reply) {
    if (answered_) {
        return;
    }
    answered_ = true;
    respond_(codec_.encodeReply(reply));
}

}  // namespace host_engine
