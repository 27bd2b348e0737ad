// A library of HostNotify's file name that exports no "messageHandle".
#include "Platform/Export.h"

extern "C" VARNELO_EXPORT int listenHandle(void*) { return 0; }
