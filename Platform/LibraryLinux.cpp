#include "Platform/Library.h"

#include <dlfcn.h>

namespace Platform {
namespace {
void* openPath(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
} // namespace

std::string Library::moduleFileName(const std::string& windowsName) {
    const std::string suffix = ".dll";
    if (windowsName.size() > suffix.size() &&
        windowsName.compare(windowsName.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return "lib" + windowsName.substr(0, windowsName.size() - suffix.size()) + ".so";
    }
    return windowsName;
}

std::string Library::ownFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&Library::ownFolder), &info) || !info.dli_fname) return {};
    const std::string file = info.dli_fname;
    const auto slash = file.find_last_of('/');
    if (slash == std::string::npos) return {};
    return file.substr(0, slash + 1);
}

void* Library::loadBeside(const std::string& windowsName) {
    const std::string folder = ownFolder();
    if (folder.empty()) return nullptr;
    return openPath(folder + moduleFileName(windowsName));
}

void* Library::loadBare(const std::string& windowsName) { return openPath(moduleFileName(windowsName)); }

void* Library::loadFromLibFolder(const std::string& windowsName) {
    return openPath("./lib/" + moduleFileName(windowsName));
}

void* Library::load(const std::string& windowsName) {
    if (void* handle = loadBeside(windowsName)) return handle;
    if (void* handle = loadBare(windowsName)) return handle;
    return loadFromLibFolder(windowsName);
}

void* Library::symbol(void* handle, const char* name) {
    if (!handle || !name) return nullptr;
    return dlsym(handle, name);
}

void Library::free(void* handle) {
    if (handle) dlclose(handle);
}

} // namespace Platform
