/*
 * Joins the stored port number to the protocol's fixed line settings, returning TP_OPEN's result
 * unchanged.
 */
#include "core/session.h"

#include "core/protocol.h"

namespace core {

int open_port(Session& session) {
    using namespace protocol;
    return session.port.TP_OPEN(session.settings.PC_COM, "", "", BAUD, DATA_BITS, PARITY, STOP_BITS);
}

}  // namespace core
