#pragma once
#include "AidLink/Protocol/ProtocolBase.h"

namespace protocol {

// Decodes what the aid sends unasked: its mode report (control 0x9F), answered as
// {"data":{"mode":m,"modeLevel":[..]},"busiType":"Data"}. Sends nothing.
class ProtocolUpload : public ProtocolBase {
public:
    // The whole report as the aid sends it: lead byte, FE 68 9F 05, mode, four levels, CS 16.
    static constexpr int recordBytes = DspReply::framingBytes + DspReply::modeReportLength;

    explicit ProtocolUpload(const char* request);

    int load() override;
    int coreHandle(std::uint8_t* out) override;
    void responseHandle(char*& text) override;

protected:
    // Only a complete mode report is an upload.
    int judgeReply(const std::uint8_t* data, int length, ReplyItem& item) override;
};

} // namespace protocol
