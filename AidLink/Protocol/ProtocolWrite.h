#pragma once
#include "AidLink/Protocol/ProtocolBase.h"

#include <rapidjson/document.h>

namespace protocol {

// Writes one configuration block: a mode block from the request's "cfg" or the global
// block from its "global". The answer after the aid's acknowledgement is empty.
class ProtocolWrite : public ProtocolBase {
public:
    explicit ProtocolWrite(const char* request);

    int getReceiveIntervalTime() override;
    int checkParams(char*& out) override;
    int getTimeOut() override;
    int load() override;
    int coreHandle(std::uint8_t* out) override;

    // Convert the request's "cfg" / its "global" value into the request store; 0 = taken.
    virtual int loadModeConf(const rapidjson::Document& request);
    virtual int loadGlobalConf(const rapidjson::Value& global);
    // The request store's mode slot of the block being written.
    virtual int getModeIndex();

protected:
    // The check of the trial writes: a block item, any DI0 (the load bounds it).
    int checkTrialParams();
    // Stores a converted mode record into its slot; 1 when the slot is outside the store.
    template <typename Record>
    int storeModeConf(std::shared_ptr<Record> record);
};

template <typename Record>
int ProtocolWrite::storeModeConf(std::shared_ptr<Record> record) {
    const int slot = getModeIndex();
    if (slot < 0 || slot >= modeSlotCount) return 1;
    requestStore_.modes[slot].set(std::move(record));
    return 0;
}

} // namespace protocol
