/*
 * Picks a family's factory by the request's chip type and drives the protocol object it owns
 * through check, load, frame and reply. Exceptions from checking and loading become refusals. The
 * load state is shared: load runs at most once, and a refusal by checkParams also keeps coreHandle
 * from building a frame. The usual order is createFactory, checkParams, coreHandle, then
 * responseHandle as reply bytes come in.
 */
#include "AidLink/Protocol/ProtocolChipFactory.h"

#include "AidLink/Protocol/ProtocolFamilyTable.h"
#include "AidLink/Protocol/ProtocolTypes.h"
#include "Tools/Tools/JsonParser.h"
#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <exception>

namespace protocol {

namespace {

// Stands for a request without DI0; a request that sends FF looks the same to createProtocol.
constexpr std::uint8_t noDI0 = 0xFF;

std::unique_ptr<ProtocolChipFactory> familyFactory(int chipType, const char* request) {
    const ProtocolFamilyTable::Row* row = ProtocolFamilyTable::rowOf(chipType);
    return row ? row->makeFactory(request) : nullptr;
}

} // namespace

ProtocolChipFactory::ProtocolChipFactory() : ProtocolChipFactory("") {}

ProtocolChipFactory::ProtocolChipFactory(const char* request) { setRequest(request ? request : ""); }

ProtocolChipFactory::~ProtocolChipFactory() = default;

std::unique_ptr<ProtocolChipFactory> ProtocolChipFactory::createFactory(const char* request) {
    rapidjson::Document doc;
    if (!request || !JsonParser::parse(doc, request) || !JsonTools::findMember(doc, "chipType")) return nullptr;
    std::unique_ptr<ProtocolChipFactory> factory = familyFactory(JsonTools::getIntValue(doc, "chipType"), request);
    // Runs after construction because createProtocol is virtual: a call from the base constructor
    // would not reach the family's override.
    if (factory) factory->initProtocol();
    return factory;
}

std::unique_ptr<ProtocolChipFactory> ProtocolChipFactory::createUploadFactory(int chipType) {
    std::unique_ptr<ProtocolChipFactory> factory = familyFactory(chipType, nullptr);
    // Called directly, as there is no request text from which initProtocol could choose.
    if (factory) factory->createProtocol(ProtocolTypes::upload, noDI0);
    return factory;
}

void ProtocolChipFactory::createProtocol(int, std::uint8_t) {}

void ProtocolChipFactory::initProtocol() {
    rapidjson::Document doc;
    // A text that does not parse leaves protocol_ unset on a new factory, and checkParams then
    // refuses.
    if (!JsonParser::parse(doc, getRequestText().c_str())) return;
    try {
        std::uint8_t DI0 = noDI0;
        if (JsonTools::findMember(doc, "DI0"))
            DI0 = static_cast<std::uint8_t>(JsonTools::getHexValue(doc, "DI0") & 0xFF);
        createProtocol(getProtocolType(), DI0);
    } catch (const std::exception&) {
        // A "DI0" that is no hexadecimal text selects nothing: the request is refused.
        LOG_ERROR("Incorrect parameter:{}", "DI0");
        protocol_.reset();
    }
}

bool ProtocolChipFactory::loadAccepted() {
    if (load_ == Load::NotYet) {
        // Set before load runs, so a load that throws, or a missing object, stays refused and is
        // not tried again.
        load_ = Load::Refused;
        try {
            if (protocol_ && protocol_->load() == 0) load_ = Load::Accepted;
        } catch (const std::exception& error) {
            LOG_ERROR("Request refused:{}", error.what());
        }
    }
    return load_ == Load::Accepted;
}

int ProtocolChipFactory::checkParams(char*& out) {
    if (!protocol_) return 1;
    try {
        if (protocol_->checkParams(out) != 0) {
            // Recorded because coreHandle does not repeat this check; it sees the refusal through
            // loadAccepted and returns 0.
            load_ = Load::Refused;
            return 1;
        }
    } catch (const std::exception& error) {
        LOG_ERROR("Request refused:{}", error.what());
        load_ = Load::Refused;
        return 1;
    }
    // A request whose keys do not load would send nothing: refused before anything is sent.
    return loadAccepted() ? 0 : 1;
}

int ProtocolChipFactory::coreHandle(std::uint8_t* out) {
    // Loads on demand, so a frame is built from loaded keys even when checkParams was not called
    // first.
    if (!protocol_ || !loadAccepted()) return 0;
    return protocol_->coreHandle(out);
}

int ProtocolChipFactory::responseHandle(const std::uint8_t* data, int length, char*& text, int) {
    if (!protocol_) return DspResult::Unexpected;
    const int result = protocol_->dspDecode(data, length);
    // The answer is built only from a complete good reply, so the caller can pass a growing buffer
    // repeatedly and text stays untouched until then.
    if (result == DspResult::Good) protocol_->responseHandle(text);
    return result;
}

int ProtocolChipFactory::getReceiveIntervalTime() {
    // The pause depends on the item, so the protocol object decides; the inherited default serves
    // a factory without one.
    return protocol_ ? protocol_->getReceiveIntervalTime() : BleProtocolReceive::getReceiveIntervalTime();
}

int ProtocolChipFactory::getWriteReadIntervalTime() {
    return protocol_ ? protocol_->getWriteReadIntervalTime() : BleProtocolReceive::getWriteReadIntervalTime();
}

int ProtocolChipFactory::getTimeOut() { return protocol_ ? protocol_->getTimeOut() : BleProtocolReceive::getTimeOut(); }

} // namespace protocol
