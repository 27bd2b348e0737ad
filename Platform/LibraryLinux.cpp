#include "Platform/Library.h"

#include <dlfcn.h>

namespace Platform {
namespace {
thread_local std::string lastLoaderError;

void* openPath(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        lastLoaderError = text ? text : "unknown loader error";
    }
    return handle;
}
} // namespace

std::string Library::moduleFileName(const std::string& windowsName) {
    const std::string suffix = ".dll";
    if (windowsName.size() > suffix.size() &&
        windowsName.compare(windowsName.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return "lib" + windowsName.substr(0, windowsName.size() - suffix.size()) + ".so";
    }
    return windowsName;
}

void* Library::loadBare(const std::string& windowsName) { return openPath(moduleFileName(windowsName)); }

void* Library::loadFromLibFolder(const std::string& windowsName) {
    return openPath("./lib/" + moduleFileName(windowsName));
}

void* Library::load(const std::string& windowsName) {
    void* handle = loadBare(windowsName);
    return handle ? handle : loadFromLibFolder(windowsName);
}

void* Library::symbol(void* handle, const char* name) {
    if (!handle || !name) return nullptr;
    dlerror();
    void* address = dlsym(handle, name);
    if (!address) {
        const char* text = dlerror();
        lastLoaderError = text ? text : "symbol not found";
    }
    return address;
}

void Library::free(void* handle) {
    if (handle) dlclose(handle);
}

std::string Library::lastError() { return lastLoaderError; }

} // namespace Platform
