// The second dialect's records as the dongle sends them: data replies to a data command,
// uploads and lost records to the upload exchange, and the record parser itself. The first
// byte picks the command, the channel and where the bytes are cut between two reads; the
// text up to a zero byte is the command's request, the rest what arrives.
#include "AidLink/BLE/AT2/AT2Data.h"
#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "AidLink/BLE/AT2/AT2Receive.h"
#include "FuzzSupport.h"

#include <memory>
#include <stdexcept>

using namespace SerialPort;
using namespace SerialPort::AT2;

namespace {

void parseAll(const std::string& bytes, bool withLost) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t at = 0;
    while (at < bytes.size()) {
        at += AT2Dialect::findRecord(data + at, bytes.size() - at, withLost);
        if (at >= bytes.size()) break;
        AT2Dialect::Record record;
        try {
            if (AT2Dialect::parseReply(data + at, bytes.size() - at, record) && record.total > 0) {
                at += record.total;
                continue;
            }
        } catch (const std::invalid_argument&) {
        }
        ++at;
    }
    AT2Dialect::unfinishedHeadAt(data, bytes.size(), withLost);
    AT2Dialect::isUploadRecord(data, bytes.size(), AT2Dialect::dataReply);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzz::Input input = Fuzz::split(data, size);
    const Fuzz::Exchange exchange = Fuzz::requestAndReply(input.text, true);
    const std::string& reply = exchange.reply;
    const int channel = (input.selector >> 1) % 3;
    parseAll(reply, input.selector & 1);
    std::unique_ptr<ATBase> command;
    if (input.selector & 1)
        command = std::make_unique<AT2Receive>(SerialPortTools());
    else
        command = std::make_unique<AT2Data>(SerialPortTools(), channel, exchange.request.c_str());
    if (!Fuzz::accepted(*command) && !(input.selector & 1)) return 0;
    command->buildCmd();
    const size_t cut = reply.empty() ? 0 : (input.selector >> 3) % (reply.size() + 1);
    try {
        command->receiveHandle(reply.data(), static_cast<int>(cut));
        command->receiveHandle(reply.data() + cut, static_cast<int>(reply.size() - cut));
    } catch (const std::invalid_argument&) {
        // The receive loop takes a length that is not a number as the end of the exchange.
    }
    command->filterHandle();
    char* out = nullptr;
    command->resultHandle(out);
    Fuzz::release(out);
    return 0;
}
