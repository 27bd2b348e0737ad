#include "AidLink/BLE/AT/ATData.h"

#include "AidLink/Protocol/ProtocolChipFactory.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace SerialPort::AT {

namespace {

constexpr int kFrameBufferBytes = 256;
constexpr unsigned kLastProtocolType = 8;
constexpr int kNoChipProtocol = -4;
constexpr int kProtocolSent = -3;

} // namespace

ATData::ATData(SerialPortTools port, int channel, const char* request)
    : ATBase(std::move(port), channel, request), factory_(protocol::ProtocolChipFactory::createFactory(request)) {
    if (!factory_) return;
    factory_->setSerialPort(port_);
    factory_->setChannel(channel_);
    factory_->setCmd(cmd_.c_str());
    protocolSend_ = factory_->isProtocolSend();
}

ATData::~ATData() = default;

int ATData::checkParams(char*& out) {
    StringTools::allocBuffer(out, 1);
    if (!factory_ || static_cast<unsigned>(getProtocolType()) > kLastProtocolType) return 1;
    char* checked = nullptr;
    const int result = factory_->checkParams(checked);
    if (checked) {
        std::free(out);
        out = checked;
    }
    return result;
}

int ATData::cmdHandle() {
    if (!factory_) return kNoChipProtocol;
    uint8_t frame[kFrameBufferBytes] = {};
    const int length = std::min(factory_->coreHandle(frame), kFrameBufferBytes);
    if (factory_->isProtocolSend()) {
        status_ = factory_->getStatus();
        return kProtocolSent;
    }
    if (length <= 0) return 0;
    return sendFrame(frame, length);
}

int ATData::sendFrame(const uint8_t* frame, int length) {
    LOG_INFO("DSP Request:{}", StringTools::toHexString(frame, length));
    return port_.sendByte(frame, length);
}

void ATData::takeText(char*& text) {
    response_ = text ? text : "";
    std::free(text);
    text = nullptr;
}

void ATData::protocolSendHandle() {
    char* text = nullptr;
    factory_->responseHandle(nullptr, 0, text, 0);
    takeText(text);
}

int ATData::receiveHandle(const char* data, int len) {
    appendRaw(data, len, factory_->getMaxLength());
    char* text = nullptr;
    const int result = factory_->responseHandle(raw_, received_, text, 0);
    if (result == protocol::DspResult::Good) {
        LOG_INFO(" DSP receive:{}", StringTools::toHexString(raw_, received_));
        done_ = true;
        takeText(text);
        status_ = handle_success;
    } else {
        std::free(text);
        if (result == protocol::DspResult::DspError) {
            done_ = true;
            status_ = handle_dsp_error;
        }
    }
    return 0;
}

// The bytes received so far, as text up to their first zero byte.
void ATData::responseTimeOutHandle(char*& out) { ResponseTools::ErrorDSP(out, reinterpret_cast<const char*>(raw_)); }

int ATData::getTimeOut() { return factory_ ? factory_->getTimeOut() : ATBase::getTimeOut(); }

int ATData::getReceiveIntervalTime() {
    return factory_ ? factory_->getReceiveIntervalTime() : ATBase::getReceiveIntervalTime();
}

int ATData::getWriteReadIntervalTime() {
    return factory_ ? factory_->getWriteReadIntervalTime() : ATBase::getWriteReadIntervalTime();
}

} // namespace SerialPort::AT
