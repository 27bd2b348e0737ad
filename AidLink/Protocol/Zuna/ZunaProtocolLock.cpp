#include "AidLink/Protocol/Zuna/ZunaProtocolLock.h"

namespace protocol {
namespace Zuna {

ZunaProtocolLock::ZunaProtocolLock(const char* request) : ZunaProtocolControl(request) {}

int ZunaProtocolLock::load() {
    command_ = lockCommand;
    return 0;
}

} // namespace Zuna
} // namespace protocol
