// The dongle's AT replies to each command of the first dialect, and the texts the host
// hands those commands. The first byte picks the command; the text up to a zero byte is
// the command's own text, the rest the reply as it arrives.
#include "AidLink/BLE/AT/ATClass.h"
#include "AidLink/BLE/AT/ATConn.h"
#include "AidLink/BLE/AT/ATData.h"
#include "AidLink/BLE/AT/ATDisc.h"
#include "AidLink/BLE/AT/ATReceive.h"
#include "AidLink/BLE/AT/ATSetting.h"
#include "AidLink/BLE/AT/ATVer.h"
#include "FuzzSupport.h"

#include <memory>

using namespace SerialPort;
using namespace SerialPort::AT;

namespace {

std::unique_ptr<ATBase> command(uint8_t selector, const std::string& text) {
    const int channel = (selector >> 3) % 3;
    switch (selector % 7) {
    case 0:
        return std::make_unique<ATVer>(SerialPortTools());
    case 1:
        return std::make_unique<ATClass>(SerialPortTools());
    case 2:
        return std::make_unique<ATConn>(SerialPortTools(), channel, text.c_str());
    case 3:
        return std::make_unique<ATDisc>(SerialPortTools(), channel);
    case 4:
        return std::make_unique<ATSetting>(SerialPortTools(), (selector >> 3) % 20, text.c_str());
    case 5:
        return std::make_unique<ATData>(SerialPortTools(), channel, text.c_str());
    default:
        return std::make_unique<ATReceive>(SerialPortTools());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzz::Input input = Fuzz::split(data, size);
    const Fuzz::Exchange exchange = Fuzz::requestAndReply(input.text);
    const std::string& reply = exchange.reply;
    auto at = command(input.selector, exchange.request);
    if (!Fuzz::accepted(*at)) return 0;
    at->buildCmd();
    // The reply arrives in two reads, as a split reply does.
    const size_t half = reply.size() / 2;
    at->receiveHandle(reply.data(), static_cast<int>(half));
    at->receiveHandle(reply.data() + half, static_cast<int>(reply.size() - half));
    at->filterHandle();
    char* out = nullptr;
    at->responseHandle(out);
    Fuzz::release(out);
    return 0;
}
