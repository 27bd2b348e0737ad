#include "Tools/Dll/HostNotifyHelper.h"

#include "Platform/Library.h"
#include "Tools/Tools/Log.h"
#include "Tools/Tools/ResponseText.h"
#include "Tools/Tools/StringTools.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

constexpr const char* hostNotifyLibrary = "HostNotify.dll";
constexpr const char* messageHandleName = "messageHandle";

std::atomic<HostNotifyHelper*> instance{nullptr};
std::mutex creation;

} // namespace

HostNotifyHelper::ExitRelease HostNotifyHelper::exitRelease_;

HostNotifyHelper::ExitRelease::~ExitRelease() { delete instance.exchange(nullptr); }

HostNotifyHelper* HostNotifyHelper::getInstance() {
    HostNotifyHelper* helper = instance.load(std::memory_order_acquire);
    if (helper) return helper;
    std::lock_guard<std::mutex> lock(creation);
    helper = instance.load(std::memory_order_relaxed);
    if (!helper) {
        helper = new HostNotifyHelper;
        instance.store(helper, std::memory_order_release);
    }
    return helper;
}

// Bare name first (beside the loading library or on the loader's path), then "./lib/".
HostNotifyHelper::HostNotifyHelper() : module_(Platform::Library::load(hostNotifyLibrary)) {}

HostNotifyHelper::~HostNotifyHelper() { Platform::Library::free(module_); }

void HostNotifyHelper::message(unsigned int wParam, long lParam) {
    ResponseText prepared;
    StringTools::allocBuffer(prepared.text, 1);
    char* response = prepared.text;
    if (!module_) {
        LOG_WARN("Link library[{}] not found", hostNotifyLibrary);
        return;
    }
    // Looked up at every call: the address is not kept.
    auto function = reinterpret_cast<MessageHandleFunction>(Platform::Library::symbol(module_, messageHandleName));
    if (!function) {
        LOG_WARN("Link library[{}] method[{}] not found", hostNotifyLibrary, messageHandleName);
        return;
    }
    function(wParam, lParam, response);
    // The text handed back is not read, only released.
    if (response != prepared.text) std::free(response);
}
