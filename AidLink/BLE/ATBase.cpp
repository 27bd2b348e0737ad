/*
 * Runs one command exchange and turns its outcome into a response. runHandle resets the state and
 * calls coreHandle, which builds the command, sends it and reads the reply; the outcome is left in
 * status_ and response_. resultHandle then picks the response writer from these two, so it must
 * come after runHandle. Subclasses change single steps and keep this sequence.
 */
#include "AidLink/BLE/ATBase.h"

#include "AidLink/BLE/BleFactory.h"
#include "AidLink/BLE/BleFactoryChannel.h"
#include "AidLink/BLE/BleInterrupt.h"
#include "AidLink/Data/DataHelper.h"
#include "Platform/Clock.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"
#include "Tools/Tools/StringTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace SerialPort {

namespace {

// Results of cmdHandle that are not byte counts; overrides must use the same values, as coreHandle
// branches on them.
constexpr int kNoChipProtocol = -4;
constexpr int kProtocolSent = -3;
constexpr int kPortError = -1;

} // namespace

ATBase::ATBase(SerialPortTools port) : ATBase(std::move(port), BleFactoryChannel::dongleChannel, "") {}

ATBase::ATBase(SerialPortTools port, const char* request)
    : ATBase(std::move(port), BleFactoryChannel::dongleChannel, request) {}

ATBase::ATBase(SerialPortTools port, int channel, const char* request) : startTick_(Platform::tickCount()) {
    setChannel(channel);
    setRequest(request);
    setCmd("");
    port_ = std::move(port);
    status_ = handle_none;
    done_ = false;
}

ATBase::~ATBase() {
    // Logging may throw, and an exception leaving a destructor would end the program. The claim
    // below must be released in either case.
    try {
        LOG_INFO(">>>>>SerialPort Ble End[{}]:{}ms>>>>>", busiName_, Platform::tickCount() - startTick_);
    } catch (...) {
    }
    if (owner_) owner_->releaseClaim(claim_);
}

bool ATBase::isChannelConnected(int) { return true; }

void ATBase::protocolSendHandle() {}

void ATBase::responseLostHandle(char*& out) { ResponseTools::ErrorPortDisc(out, "The channel has disc"); }

void ATBase::responseHandle(char*& out) {
    rapidjson::Document doc;
    // Text that parses as JSON, such as the lost-channel answer of AT2Receive, is embedded as a
    // document; "OK+Set:5" goes out as plain text.
    if (JsonParser::parse(doc, response_.data(), response_.size())) {
        ResponseTools::Success(doc, out);
    } else {
        ResponseTools::SuccessText(out, response_.c_str());
    }
}

void ATBase::responseTimeOutHandle(char*& out) { ResponseTools::ErrorBLE(out, "Time out!!!"); }

void ATBase::responseErrorHandle(char*& out) { ResponseTools::ErrorBLE(out, response_.c_str()); }

int ATBase::cmdHandle() {
    const std::string text = cmd_ + request_;
    // Zero makes coreHandle skip the read, since no reply can follow when nothing was sent.
    if (text.empty()) return 0;
    LOG_INFO("SerialPorts CMD :{}", text);
    return port_.sendByte(text.data(), static_cast<int>(text.size()));
}

int ATBase::buildCmd() {
    setCmd("");
    return 0;
}

void ATBase::filterHandle() {
    response_.erase(std::remove_if(response_.begin(), response_.end(), [](char c) { return c == '\r' || c == '\n'; }),
                    response_.end());
}

void ATBase::coreHandle(int) {
    buildCmd();
    const int rc = cmdHandle();
    // status_ is left as it is here and no success is claimed.
    if (rc == 0) return;
    if (rc == kNoChipProtocol) {
        status_ = handle_no_chip_type;
        return;
    }
    if (rc == kPortError) {
        status_ = handle_port_error;
        return;
    }
    // The protocol object has already done its own reading, so a read here would wait for bytes
    // that were consumed.
    if (rc == kProtocolSent) {
        protocolSendHandle();
        return;
    }
    const int pause = getWriteReadIntervalTime();
    if (pause > 0) Platform::sleepMs(static_cast<uint32_t>(pause));
    try {
        // An exception ends only the read: status_ and the text gathered so far stay and still
        // decide the response.
        receiveHandle();
    } catch (...) {
        LOG_ERROR("ReceiveHandle Error");
    }
    filterHandle();
}

void ATBase::setBusiName(const std::string& name) {
    busiName_ = name;
    LOG_INFO("<<<<<SerialPort Ble Start[{}]<<<<<", busiName_);
}

void ATBase::runHandle(int value) {
    reset();
    coreHandle(value);
}

void ATBase::writeResult(char*& out) {
    // Checked before status_, so an interrupt overrides even a finished, successful exchange.
    if (BleInterrupt::getInstance().isInterrupt()) {
        port_.clearBuffers();
        ResponseTools::ErrorPort(out, "The SerialPort Interrupt");
        return;
    }
    switch (status_) {
    case handle_success:
        responseHandle(out);
        break;
    case handle_time_out:
        responseTimeOutHandle(out);
        break;
    case handle_no_chip_type:
        ResponseTools::ErrorParams(out, "This chip type is not available");
        break;
    case handle_port_error:
        ResponseTools::ErrorPort(out, "The SerialPort status error");
        break;
    case handle_dsp_error:
        ResponseTools::ErrorDSP(out, "The Dsp status error");
        break;
    case handle_channel_lost:
        responseLostHandle(out);
        break;
    // Also reached with handle_none, when no step set a status; the response then carries whatever
    // text was received.
    default:
        responseErrorHandle(out);
        break;
    }
}

// out holds an empty text from the start, so a failing writer still leaves an answer.
void ATBase::resultHandle(char*& out) {
    StringTools::allocBuffer(out, 1);
    // Writers work on a separate pointer, so out keeps its empty text until a complete answer
    // exists.
    char* written = nullptr;
    try {
        writeResult(written);
    } catch (...) {
        std::free(written);
        written = nullptr;
        // The second attempt may fail as well; out then stays the empty text.
        try {
            LOG_ERROR("SerialPort result error");
            responseErrorHandle(written);
        } catch (...) {
        }
    }
    // Ownership moves to out, and the placeholder is freed first.
    if (written) {
        std::free(out);
        out = written;
    }
}

void ATBase::appendText(const char* data, int len) {
    if (!data || len <= 0) return;
    // strnlen stops at a zero byte but never reads past len: 6 bytes "OK", zero, "abc" append only
    // "OK".
    response_.append(data, strnlen(data, static_cast<size_t>(len)));
}

// The configured interval can lengthen a command's own minimum but not shorten it: 50 against a
// configured 20 stays 50.
int ATBase::receiveIntervalAtLeast(int ms) { return std::max(ms, DataHelper::getInstance().getReceiveIntervalTime()); }

} // namespace SerialPort
