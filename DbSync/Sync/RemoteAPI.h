#pragma once
#include "Platform/Export.h"

// DbSync's export: downloads the named SQL script and runs it against "Varnelo.db";
// hands back a malloc'd response envelope that the caller owns.
class VARNELO_EXPORT RemoteAPI {
public:
    void dataSyn(const char* name, char*& response);
};

extern "C" {
VARNELO_EXPORT void dataSyn(const char* name, char*& response);
}
