// DbSync's request text, the script name: whatever it holds, the request target stays one
// path segment under the script folder, and a script splits into pieces.
#include "DbSync/Sync/HttpFactory.h"
#include "FuzzSupport.h"
#include "Tools/Tools/StringTools.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string target = HttpFactory::requestTarget(name.c_str());
    const std::string folder = HttpFactory::scriptFolder;
    const std::string segment = target.substr(folder.size());
    if (target.compare(0, folder.size(), folder) != 0 || segment.find_first_of("/?#\r\n ") != std::string::npos) {
        std::abort();
    }
    StringTools::split(name, HttpFactory::pieceDelimiter);
    return 0;
}
