#pragma once
#include "AidLink/BLE/BleProtocol.h"
#include "AidLink/Ports/SerialPortTools.h"

namespace SerialPort {

// Adds the receive machinery to the exchange state: a copy of the port, the time-out and
// pauses, the polling receive loop, and the filters of the dongle's unasked records:
//   link-lost record (21 bytes): "OK+LOST" + channel digit + ":" + 12-character address;
//   upload record (24 bytes): "OK+DATA" (or "OK+PCDA") + channel digit + ":12:" + a
//   12-byte mode report beginning 00 FE 68 9F.
// Base of every AT command, protocol object and protocol factory.
class BleProtocolReceive : public BleProtocol {
public:
    BleProtocolReceive();
    ~BleProtocolReceive() override;

    virtual void setSerialPort(SerialPortTools port);
    // "ReadFulZunaWiredRequestInterval", at least 20.
    virtual int getWiredRequestInterval();
    // The pause between two reads: "ReceiveIntervalTime" (at least 50), never below 10.
    virtual int getReceiveIntervalTime();
    // The pause between the write and the first read: "WriteReadIntervalTime", at least 50.
    virtual int getWriteReadIntervalTime();
    // The parser of one read; the base ignores it and returns 0.
    virtual int receiveHandle(const char* data, int len);
    // The receive loop: reads until done, time-out, port error, lost link or interruption.
    // Returns the received count.
    virtual int receiveHandle();
    // The link-lost filter: the channel whose loss ends this exchange, else -1. Records of
    // the other ear mark it disconnected, notify the host and are taken out of the bytes
    // the parser sees.
    virtual int lostHandle(const char* data, int len);
    // The upload-record filter: the number of bytes left for the parser; data may be
    // replaced by a new malloc'd buffer (the old one is then freed here).
    virtual int uploadHandle(char*& data, int len);
    // 0 accepts the request, 1 or more refuses it.
    virtual int checkParams(char*& out);
    // Returns the previous time-out.
    virtual int setTimeOut(int ms);
    virtual int getTimeOut();

    // The bytes that carry a DSP frame to the dongle: "AT+PCDA<ch>:<len>:" + frame in the
    // second dialect for chip type 1, the bare frame otherwise. out is a new malloc'd buffer
    // that the caller frees; returns its length.
    int sendPCDACmd(const char* frame, int len, char*& out);

protected:
    // Starts a read for the filters: the next filter call appends its bytes to the
    // accumulator. The receive loop calls it before each read's filters.
    void startRead() { readAppended_ = false; }

    int timeOut_;
    SerialPortTools port_;

private:
    void appendRead(const char* data, int len);
    // Replaces data by the accumulated bytes and drops the parser's state: the parser then
    // sees the exchange's bytes without the records taken out.
    int refeedAccumulated(char*& data);

    bool readAppended_ = false;
    bool lostRemoved_ = false; // a lost record was taken out in this read
};

} // namespace SerialPort
