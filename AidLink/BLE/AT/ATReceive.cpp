#include "AidLink/BLE/AT/ATReceive.h"

#include "AidLink/BLE/AT2/AT2Dialect.h"
#include "AidLink/Protocol/ProtocolChipFactory.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace SerialPort::AT {

namespace {

constexpr const char* kLostAnswer = R"({"data":"OK+LOST","busiType":"Lost"})";
constexpr const char* kNothingAnswer = R"({"code":201,"msg":"","body":""})";
// An aid's report: a lead byte, then FE 68 ctrl L ... CS 16, L + 7 bytes in all.
constexpr int kLengthOffset = 4;
constexpr int kReportOverhead = 7;
constexpr int kMinReportBytes = 11;

} // namespace

ATReceive::ATReceive(SerialPortTools port)
    : ATBase(std::move(port)), factory_(protocol::ProtocolChipFactory::createUploadFactory(getChipType())) {}

ATReceive::~ATReceive() = default;

void ATReceive::coreHandle(int) {
    if (!port_.isOpen()) return;
    if (!factory_) {
        status_ = handle_no_chip_type;
        return;
    }
    receiveHandle();
}

int ATReceive::receiveHandle(const char* data, int len) {
    LOG_DEBUG("receive length:{}", len);
    const int limit = std::min(factory_->getMaxLength(), kRawAreaBytes);
    appendRaw(data, len, limit);
    const size_t held = static_cast<size_t>(received_);
    const char* lost = AT2::AT2Dialect::lostReply;
    if (std::search(raw_, raw_ + held, lost, lost + AT2::AT2Dialect::prefixBytes) != raw_ + held) {
        response_ = kLostAnswer;
        received_ = 0;
        done_ = true;
        status_ = handle_success;
        return 0;
    }
    // The whole report goes to the decoder: its length byte tells how long it is.
    if (received_ <= kLengthOffset) return 0;
    const int report = std::min(std::max(raw_[kLengthOffset] + kReportOverhead, kMinReportBytes), limit);
    if (received_ < report) return 0;
    char* text = nullptr;
    if (factory_->responseHandle(raw_, report, text, 0) == protocol::DspResult::Good) {
        LOG_DEBUG(" DSP receive:{}", StringTools::toHexString(raw_, report));
        response_ = text ? text : "";
        done_ = true;
        status_ = handle_success;
    }
    std::free(text);
    // A link-lost head cut between two reads is kept for the next one.
    dropHeld(done_ ? held : AT2::AT2Dialect::unfinishedHeadAt(raw_, held, true));
    return 0;
}

void ATReceive::responseErrorHandle(char*& out) {
    LOG_DEBUG("responseEmpty:{}", kNothingAnswer);
    StringTools::copyToBuffer(kNothingAnswer, out);
}

} // namespace SerialPort::AT
