#pragma once
#include "AidLink/BLE/BleProtocolReceive.h"
#include "AidLink/Protocol/ProtocolBase.h"

#include <cstdint>
#include <memory>

namespace protocol {

// Chooses and owns the protocol object of one DSP request, by chip family ("chipType"),
// operation ("protocolType") and data item ("DI0", "DI1"), and hands the data command what
// it needs: the request check, the frame to send, the decode of each reply and the timing.
class ProtocolChipFactory : public SerialPort::BleProtocolReceive {
public:
    ProtocolChipFactory();
    explicit ProtocolChipFactory(const char* request);
    ~ProtocolChipFactory() override;

    ProtocolChipFactory(const ProtocolChipFactory&) = delete;
    ProtocolChipFactory& operator=(const ProtocolChipFactory&) = delete;

    // The family's factory with its protocol object chosen; null for a request without a
    // known "chipType" (or one that does not parse).
    static std::unique_ptr<ProtocolChipFactory> createFactory(const char* request);
    // A factory without a request that decodes uploads; null for an unknown chip type.
    static std::unique_ptr<ProtocolChipFactory> createUploadFactory(int chipType);

    // Creates the protocol object; the base creates none.
    virtual void createProtocol(int protocolType, std::uint8_t DI0);
    // Chooses the protocol object from the request text.
    virtual void initProtocol();
    // The request frame in out (256 bytes); its length, 0 when there is nothing to send.
    virtual int coreHandle(std::uint8_t* out);
    // Decodes the reply bytes received so far: 0 complete and good (text receives the answer,
    // a new buffer the caller frees), 2 the aid reported a DSP error, any other value: keep
    // reading (text untouched).
    virtual int responseHandle(const std::uint8_t* data, int length, char*& text, int);

    // 0 when the protocol object accepts the request and its keys load; 1 otherwise (also
    // without an object). out is not touched.
    int checkParams(char*& out) override;
    int getReceiveIntervalTime() override;
    int getWriteReadIntervalTime() override;
    int getTimeOut() override;

    ProtocolBase* protocol() const { return protocol_.get(); }

protected:
    // The protocol object's load, run once; false when it refuses or throws, or when the
    // request check refused.
    bool loadAccepted();

    std::unique_ptr<ProtocolBase> protocol_;

private:
    enum class Load { NotYet, Accepted, Refused };
    Load load_ = Load::NotYet;
};

} // namespace protocol
