// The scan listings of both dialects as they arrive, cut into three reads. The first byte
// picks the dialect and the cuts; the rest is what the dongle sends.
#include "AidLink/BLE/AT/ATScan.h"
#include "AidLink/BLE/AT2/AT2Scan.h"
#include "FuzzSupport.h"

#include <memory>

using namespace SerialPort;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzz::Input input = Fuzz::split(data, size);
    std::unique_ptr<AT::ATScan> scan;
    if (input.selector & 1)
        scan = std::make_unique<AT2::AT2Scan>(SerialPortTools());
    else
        scan = std::make_unique<AT::ATScan>(SerialPortTools());
    const std::string& bytes = input.text;
    const size_t first = bytes.empty() ? 0 : ((input.selector >> 1) & 7) * bytes.size() / 8;
    const size_t second = first + (bytes.size() - first) / 2;
    try {
        scan->receiveHandle(bytes.data(), static_cast<int>(first));
        scan->receiveHandle(bytes.data() + first, static_cast<int>(second - first));
        scan->receiveHandle(bytes.data() + second, static_cast<int>(bytes.size() - second));
    } catch (...) {
        // The receive loop takes a listing that does not convert as a scan error.
    }
    try {
        scan->filterHandle();
    } catch (...) {
    }
    char* out = nullptr;
    scan->resultHandle(out);
    Fuzz::release(out);
    return 0;
}
