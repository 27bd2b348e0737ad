#pragma once
// Shared pieces of the protocol tests: requests through a chip protocol factory, the
// frames it builds and the answers it gives to reply bytes.
#include "AidLink/Protocol/ProtocolChipFactory.h"
#include "LinkTestSupport.h"
#include "tests/Dsp/DspTestSupport.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace ProtocolTest {

using DspTest::Bytes;
using DspTest::hex;
using DspTest::hexOf;

// What a factory answered to reply bytes.
struct Decoded {
    int result = -1;
    std::string text; // "<untouched>" when the factory handed out no text
};

// The link settings the timing tests rely on.
inline const std::string kProtocolDict = R"([{"name":"ATTimeOut","val":2500},{"name":"ATWriteTimeOut","val":4000},)"
                                         R"({"groupName":"ATIntervalTime","name":"ReceiveIntervalTime","val":60},)"
                                         R"({"groupName":"ATIntervalTime","name":"WriteReadIntervalTime","val":70}])";

class ProtocolFixture : public LinkTest::LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        writeDict(kProtocolDict);
    }

    static std::unique_ptr<protocol::ProtocolChipFactory> factoryFor(const std::string& request) {
        return protocol::ProtocolChipFactory::createFactory(request.c_str());
    }

    static int check(protocol::ProtocolChipFactory& factory) {
        char* out = nullptr;
        const int result = factory.checkParams(out);
        std::free(out);
        return result;
    }

    // The frame the factory builds; empty when it sends nothing.
    static Bytes frameOf(protocol::ProtocolChipFactory& factory) {
        std::uint8_t out[protocol::ProtocolBase::frameBufferBytes] = {};
        const int length = factory.coreHandle(out);
        return Bytes(out, out + (length > 0 ? length : 0));
    }

    // The request checked and its frame built, as the data command does it.
    static Bytes requestFrame(protocol::ProtocolChipFactory& factory) {
        EXPECT_EQ(check(factory), 0);
        return frameOf(factory);
    }

    static Decoded decode(protocol::ProtocolChipFactory& factory, const Bytes& reply) {
        char* text = nullptr;
        Decoded decoded;
        decoded.result = factory.responseHandle(reply.data(), static_cast<int>(reply.size()), text, 0);
        decoded.text = text ? text : "<untouched>";
        std::free(text);
        return decoded;
    }

    // An aid's reply: lead byte, FE 68, control, L, DI0 DI1 payload, CS 16.
    static Bytes reply(std::uint8_t control, std::uint8_t DI0, std::uint8_t DI1, const Bytes& payload = {}) {
        Bytes data(2 + payload.size());
        data[0] = DI0;
        data[1] = DI1;
        std::copy(payload.begin(), payload.end(), data.begin() + 2);
        return protocol::DspReply::replyBytes(control, data);
    }

    static Bytes payloadOf(const Bytes& frame) {
        return frame.size() > 8 ? Bytes(frame.begin() + 6, frame.end() - 2) : Bytes();
    }

    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        return doc;
    }
};

} // namespace ProtocolTest
