#pragma once
#include "AidLink/Ports/SerialPortTools.h"

#include <cstdint>
#include <string>

namespace SerialPort {

// One command exchange with the dongle, as the link factory drives it: created for one
// request, asked whether its channel may be used, named, its parameters checked, run once,
// asked for its response, deleted. Deleting it ends the transaction: its claim on the
// link is released. Command classes fill in the virtual steps.
class ATBase {
public:
    explicit ATBase(SerialPortTools port);
    ATBase(SerialPortTools port, int channel, const char* request);
    ATBase(SerialPortTools port, const char* request);
    virtual ~ATBase();

    ATBase(const ATBase&) = delete;
    ATBase& operator=(const ATBase&) = delete;

    // May the request be sent on this channel.
    virtual bool isChannelConnected(int channel);
    // 0 or less accepts the request; above 0 the factory answers with a parameter error.
    virtual int checkParams(char*& out);
    // The whole exchange; the value is handed through from runHandle.
    virtual void coreHandle(int value);
    // The response of an exchange that produced no reply.
    virtual void responseErrorHandle(char*& out);

    // Keeps the business name and logs the start line.
    void setBusiName(const std::string& name);
    void runHandle(int value);
    // Writes the response envelope into out.
    void resultHandle(char*& out);

    int getChannelNo() const { return channel_; }
    // The host transaction's claim on the link, which the destructor releases.
    void setClaim(uint32_t claim) { claim_ = claim; }

protected:
    SerialPortTools port_;
    int channel_;
    std::string request_;
    std::string response_;
    uint32_t startTick_;
    std::string busiName_;
    uint32_t claim_ = 0;
};

} // namespace SerialPort
