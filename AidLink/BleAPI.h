#pragma once
#include "Platform/Export.h"

// AidLink's exports: the dongle link of both ears. Each answers with a malloc'd response
// envelope that the caller owns; what the response argument holds on entry is ignored.
class VARNELO_EXPORT BleAPI {
public:
    void at(char*& response);
    void version(char*& response);
    void connStat(int channel, char*& response);
    void setting(int code, const char* text, char*& response);
    void scan(char*& response);
    void data(int channel, char*& response, const char* request);
    void conn(int channel, const char* text, char*& response, int mode);
    void disc(int channel, char*& response, bool checkFirst);
    void open(char*& response);
    void close(char*& response);
    // 0, or -1 when there is no link factory.
    int cancel();
    void connType(int type, char*& response);
};

// The plain C twins. Those of open and close are bleOpen and bleClose: exported as open
// and close they would replace the C library's functions in the whole process.
extern "C" {
VARNELO_EXPORT void at(char*& response);
VARNELO_EXPORT void version(char*& response);
VARNELO_EXPORT void connStat(int channel, char*& response);
VARNELO_EXPORT void setting(int code, const char* text, char*& response);
VARNELO_EXPORT void scan(char*& response);
VARNELO_EXPORT void data(int channel, char*& response, const char* request);
VARNELO_EXPORT void conn(int channel, const char* text, char*& response, int mode);
VARNELO_EXPORT void disc(int channel, char*& response, bool checkFirst);
VARNELO_EXPORT void bleOpen(char*& response);
VARNELO_EXPORT void bleClose(char*& response);
VARNELO_EXPORT int cancel();
VARNELO_EXPORT void connType(int type, char*& response);
}
