#include "Platform/Library.h"

#include <dlfcn.h>
#include <link.h>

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

// A module already in the process under this file name, or under its versioned name
// ("libHostNotify.so.1.0.0"): a bare name finds it wherever it was loaded from.
void* Library::loadedByName(const std::string& fileName) {
    struct Search {
        const std::string& fileName;
        std::string path;
    } search{fileName, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (!info->dlpi_name || !*info->dlpi_name) return 0;
            const std::string path = info->dlpi_name;
            const auto slash = path.find_last_of('/');
            const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
            if (base.compare(0, s->fileName.size(), s->fileName) != 0) return 0;
            if (base.size() != s->fileName.size() && base[s->fileName.size()] != '.') return 0;
            s->path = path;
            return 1;
        },
        &search);
    return search.path.empty() ? nullptr : dlopen(search.path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
}

void* Library::loadBare(const std::string& windowsName) {
    const std::string fileName = moduleFileName(windowsName);
    if (void* handle = loadedByName(fileName)) return handle;
    return openPath(fileName);
}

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
