#include "DbSync/Sync/RemoteAPI.h"
// The hosts' declarations of the exports, which the definitions below must match.
#define VARNELO_OWN_SOURCE
#include "varnelo/dbsync.h"

#include "DbSync/Sync/HttpFactory.h"
#include "Platform/Clock.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseTools.h"

#include <exception>

namespace {

constexpr size_t responseLogLimitBytes = 500;

} // namespace

void RemoteAPI::dataSyn(const char* name, char*& response) {
    const LogService::WrittenOnReturn written;
    ResponseTools::setLogLimit(responseLogLimitBytes);
    const uint32_t start = Platform::tickCount();
    try {
        HttpFactory::getInstance().dataSynHandle(name, response);
    } catch (const std::exception& e) {
        try {
            LOG_ERROR("Sql sync has error:{}", e.what());
        } catch (...) {
        }
        ResponseTools::ErrorServices(response, nullptr);
    } catch (...) {
        try {
            LOG_ERROR("Sql sync has error");
        } catch (...) {
        }
        ResponseTools::ErrorServices(response, nullptr);
    }
    const uint32_t elapsed = Platform::tickCount() - start;
    try {
        LOG_INFO("Handle time:{}ms", elapsed);
    } catch (...) {
    }
}

extern "C" {
void dataSyn(const char* name, char*& response) { RemoteAPI().dataSyn(name, response); }
}
