/*
 * Answers block reads by giving the inherited answer templates the Orvo record types and, for a
 * mode, the function that turns its record into JSON.
 */
#include "AidLink/Protocol/Orvo/OrvoProtocolRead.h"

#include "Tools/Protocol/Utils/TransferHelper.h"

namespace protocol {
namespace Orvo {

OrvoProtocolRead::OrvoProtocolRead(const char* request) : ProtocolRead(request) {}

void OrvoProtocolRead::modeConfHandle(char*& text) { modeConfAnswer<ModeConf>(&TransferHelper::OrvoModeToJson, text); }

void OrvoProtocolRead::globalConfHandle(char*& text) { globalConfAnswer<GlobalConf>(text); }

} // namespace Orvo
} // namespace protocol
