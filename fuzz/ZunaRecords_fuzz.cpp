// The Zuna transfers' replies: the second dialect's "OK+PCDA" records of a full read and of
// the split and full writes, and the configuration image they carry. The first byte picks
// the transfer, the ear and where the bytes are cut between reads; the rest arrives.
#include "AidLink/Ports/BleConnType.h"
#include "AidLink/Protocol/Zuna/ZunaImageCodec.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolReadFull.h"
#include "AidLink/Protocol/Zuna/ZunaProtocolWriteSplit.h"
#include "FuzzSupport.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace protocol::Zuna;

namespace {

// Reaches the collector of the records as the receive loop does, read by read.
class Records : public ZunaProtocolReadFull {
public:
    Records() : ZunaProtocolReadFull(R"({"chipType":1,"protocolType":3})") {}
    void feed(const std::string& bytes, size_t pieces) {
        Fuzz::inPieces(bytes, pieces, [this](const char* data, int n) { receiveHandle(data, n); });
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzz::Input input = Fuzz::split(data, size);
    SerialPort::BleConnType::getInstance().set((input.selector & 1) ? SerialPort::BleConnType::at1
                                                                    : SerialPort::BleConnType::at2);
    const int channel = (input.selector >> 1) & 1;
    const size_t pieces = ((input.selector >> 2) & 7) + 1;
    if (input.selector & 0x20) {
        ZunaProtocolWriteSplit write(R"({"chipType":1,"protocolType":6})");
        write.setChannel(channel);
        Fuzz::inPieces(input.text, pieces, [&write](const char* data, int n) { write.receiveHandle(data, n); });
    } else {
        Records records;
        records.setChannel(channel);
        records.feed(input.text, pieces);
    }
    // The image as the aid's full read carries it, padded or cut to its size.
    std::vector<std::uint8_t> image(ZunaImageCodec::imageBytes, 0);
    std::memcpy(image.data(), input.text.data(), std::min(input.text.size(), image.size()));
    stHearAidConfig record;
    ZunaImageCodec::decode(record, image.data());
    ZunaImageCodec::pack(record, image.data());
    SerialPort::BleConnType::getInstance().set(SerialPort::BleConnType::at2);
    return 0;
}
