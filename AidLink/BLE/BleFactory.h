#pragma once
#include "AidLink/BLE/BleFactoryTime.h"
#include "AidLink/Ports/SerialPortTools.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace SerialPort {

class ATBase;

// The process-wide owner of the dongle's serial port and the only road to it. A dialect
// factory maps business codes to command objects; the base runs them one at a time, paced,
// and turns every outcome into a response envelope.
//
// Locks, in the order they may be taken: the instance lock (creation and replacement), the
// first dialect's close lock, the factory lock, then the pacing lock, which is held only
// inside the pacing wait and stamp. The poller's and the key store's locks are taken last
// and briefly. The host is notified of a lost link only once this thread holds none of them.
class BleFactory : public BleFactoryTime {
public:
    virtual ~BleFactory();
    BleFactory(const BleFactory&) = delete;
    BleFactory& operator=(const BleFactory&) = delete;

    // The command object of a business code, or null when the dialect has none.
    virtual ATBase* createBusiness(int business, int channel, const char* text) = 0;
    // The transaction of a host request: refused while another one holds the link.
    virtual void sendDataHandle(int business, int channel, char*& response, const char* text);
    // The transaction of the upload poller: held under the factory lock, skipped silently
    // while a host transaction runs.
    virtual void sendDataHandleQueue(int business, int channel, char*& response, const char* text);
    virtual void close(char*& response);
    // Aborts a running exchange by closing the port under it.
    virtual void setInterrupt();
    virtual void conn(int channel, char*& response, const char* text, int mode);
    virtual void disc(int channel, char*& response, bool checkFirst);
    // The dispatcher: wired-mode filter, pacing, then one of the two transactions.
    virtual void businessHandle(int business, int channel, char*& response, const char* text, bool queued);

    // Finds the dongle's port again and opens it.
    void open(char*& response, bool reopen);

    // The factory, created on first use by the port selection; null when the selected
    // connection type has no factory. The pointer is valid while the factory is current:
    // callers on other threads than the host's use acquire.
    static BleFactory* GetInstance();
    // The same, held: the factory lives at least as long as the copy.
    static std::shared_ptr<BleFactory> acquire();
    // The current factory, held, or null; never creates one.
    static std::shared_ptr<BleFactory> existing();
    // Switches the connection type: a different type closes and replaces the factory and
    // is kept as "BleVersionInfo". When it cannot be kept, the closed factory and its type
    // stay and saved is set false. Threads still inside the old factory keep it alive.
    static BleFactory* ReCreateInstance(int type, bool* saved = nullptr);
    // A factory made while no dongle was present, or for a dongle of another kind than the
    // one the port selection finds now, is replaced, so that the dongle's own dialect answers.
    static BleFactory* RefreshInstance();
    // The existing factory or null; never creates one.
    static BleFactory* current();
    // Ends the upload pollers and drops the factory (at exit, and between tests).
    static void releaseInstance();

    // The connection type the factory was made for.
    int getConnType() const { return connType_; }
    bool isMadeWithoutPort() const { return madeWithoutPort_; }
    // Ends a host transaction's claim on the link (its command object's destructor). Only
    // the claim's owner can end it; 0 is no claim.
    void releaseClaim(uint32_t claim);
    bool isBusy() const { return (busy_.load() & 1) != 0; }
    bool isProcessing() const { return processing_.load() != 0; }
    bool isPortOpen() const { return serialPort_.isOpen(); }

protected:
    BleFactory() = default;

    // A response that parses and whose "code" is 200.
    static bool isSuccessResponse(const char* response);
    // "Right" for channel 0, "Left" for any other.
    static const char* earName(int channel);

    SerialPortTools serialPort_;
    std::recursive_mutex factoryLock_;

private:
    void logRequest(const std::string& name, int channel, const char* text);
    // Steps shared by both transactions once the command object exists.
    void runCommand(ATBase& command, const std::string& name, int channel, char*& response, bool direct);
    void finishDirect(ATBase* command, uint32_t claim);
    static void retire();

    // Bit 0 set while a host transaction holds the link; the other bits tell the claims apart.
    std::atomic<uint32_t> busy_{0};
    std::atomic<ATBase*> current_{nullptr};
    std::atomic<uint8_t> processing_{0};
    int connType_ = 0;
    int madeType_ = 0; // the connection type of the port it was made for
    bool madeWithoutPort_ = false;
};

} // namespace SerialPort
