// A data request's text and the DSP reply decoders of each chip family. The input is the
// request text, a zero byte, then the reply bytes; the first byte picks the family and
// the operation when the text names none, so that every decoder is reached. The transfers'
// pauses and time-outs run on a virtual clock: a run waits for nothing.
#include "AidLink/Protocol/ProtocolChipFactory.h"
#include "FuzzSupport.h"
#include "Platform/Clock.h"
#include "Tools/Protocol/ChipType.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Time moves only by the sleeps taken, none of which waits (nor is kept: a fuzzer makes
// millions).
class InstantClock : public Platform::Clock {
public:
    uint32_t tickCount() override { return now_.load(); }
    void sleep(uint32_t milliseconds) override { now_ += milliseconds; }

private:
    std::atomic<uint32_t> now_{1000};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceLogs();
    static InstantClock clock;
    Platform::Clock::install(&clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzz::Input input = Fuzz::split(data, size);
    Fuzz::Exchange exchange = Fuzz::requestAndReply(input.text);
    std::string& request = exchange.request;
    const std::string& reply = exchange.reply;
    if (request.empty()) {
        request = "{\"chipType\":" + std::to_string(input.selector % 3) +
                  ",\"protocolType\":" + std::to_string((input.selector >> 2) % 9) +
                  ",\"DI0\":" + std::to_string(input.selector >> 4) + "}";
    }
    auto factory = protocol::ProtocolChipFactory::createFactory(request.c_str());
    if (factory) {
        if (Fuzz::accepted(*factory)) {
            uint8_t frame[protocol::ProtocolBase::frameBufferBytes] = {};
            factory->coreHandle(frame);
        }
        char* text = nullptr;
        factory->responseHandle(reinterpret_cast<const uint8_t*>(reply.data()), static_cast<int>(reply.size()), text,
                                0);
        Fuzz::release(text);
    }
    // The upload decoders of the three families read the same bytes.
    auto upload = protocol::ProtocolChipFactory::createUploadFactory(input.selector % 3);
    if (upload) {
        char* text = nullptr;
        upload->responseHandle(reinterpret_cast<const uint8_t*>(input.text.data()), static_cast<int>(input.text.size()),
                               text, 0);
        Fuzz::release(text);
    }
    return 0;
}
