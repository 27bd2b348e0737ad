#pragma once
#include "AidLink/Protocol/Kesta/KestaProtocolWrite.h"

namespace protocol {
namespace Kesta {

// Writes the ear item (DI1 5, DI0 0x80) of a Kesta aid: the byte sent is 1 for "ear" 0,
// else 0.
class KestaProtocolEar : public KestaProtocolWrite {
public:
    explicit KestaProtocolEar(const char* request);

    int checkParams(char*& out) override;
    int load() override;
    int coreHandle(std::uint8_t* out) override;

private:
    std::uint8_t ear_ = 0;
};

} // namespace Kesta
} // namespace protocol
