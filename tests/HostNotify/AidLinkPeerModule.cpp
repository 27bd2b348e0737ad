// Stands in for AidLink: reaches HostNotify only through the service library's loader.
#include "HostNotify/Listen/ListenAPI.h"
#include "Platform/Export.h"
#include "Tools/Dll/HostNotifyHelper.h"

#include <type_traits>

static_assert(std::is_same<decltype(&::messageHandle), HostNotifyHelper::MessageHandleFunction>::value,
              "the loader calls messageHandle in the form that HostNotify exports");

extern "C" VARNELO_EXPORT void peerLinkLost(unsigned int channel) {
    HostNotifyHelper::getInstance()->message(channel, 201);
}
