/*
 * Sends one command: checkParams admits only a DI0 from the command list, load copies DI0 and DI1
 * into the request store, and coreHandle builds the frame from that copy, so load must run first.
 */
#include "AidLink/Protocol/ProtocolControl.h"

#include "AidLink/Data/DataHelper.h"
#include "AidLink/Protocol/Dsp/DspItems.h"

#include <algorithm>

namespace protocol {

namespace {

constexpr int controlReceiveIntervalMs = 200;

} // namespace

ProtocolControl::ProtocolControl(const char* request) : ProtocolBase(request) {}

int ProtocolControl::getReceiveIntervalTime() {
    // The larger pause wins: 50 configured gives 200 ms, 350 stays 350.
    return std::max(DataHelper::getInstance().getReceiveIntervalTime(), controlReceiveIntervalMs);
}

int ProtocolControl::checkParams(char*&) { return DspItems::contains(DspItems::commands, getDI0()) ? 0 : 1; }

int ProtocolControl::load() {
    requestStore_.DI0 = getDI0();
    requestStore_.DI1 = getDI1();
    return 0;
}

int ProtocolControl::coreHandle(std::uint8_t* out) {
    return sendFrame(DspFrame::commandRequest(requestStore_.DI0, requestStore_.DI1), out);
}

} // namespace protocol
