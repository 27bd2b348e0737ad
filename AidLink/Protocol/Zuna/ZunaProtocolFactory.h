#pragma once
#include "AidLink/Protocol/ProtocolChipFactory.h"

namespace protocol {
namespace Zuna {

// The protocol objects of a Zuna aid. The object is chosen when the factory is made; it is
// handed the command text, the port and the channel before it builds its frame, since some
// Zuna operations talk to the port themselves.
class ZunaProtocolFactory : public ProtocolChipFactory {
public:
    ZunaProtocolFactory();
    explicit ZunaProtocolFactory(const char* request);

    virtual void createZunaProtocol(int protocolType);
    int coreHandle(std::uint8_t* out) override;
    // Also hands out a text (the object's answer, or "" without an object) when the
    // result is not 0; the caller frees it.
    int responseHandle(const std::uint8_t* data, int length, char*& text, int) override;
};

} // namespace Zuna
} // namespace protocol
