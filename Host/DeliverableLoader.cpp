/*
 * Opens a shared library by short name or path and looks up its exports; a failed load leaves a
 * text in error() and makes every symbol() call return null.
 */
#include "Host/DeliverableLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace Host {

std::string DeliverableLoader::programFolder() {
    char path[PATH_MAX + 1] = {0};
    // readlink adds no terminating zero, so the text is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0) return "./";
    std::string text(path, static_cast<size_t>(length));
    return text.substr(0, text.find_last_of('/') + 1);
}

DeliverableLoader::DeliverableLoader(const std::string& name) {
    const bool isPath = name.find('/') != std::string::npos || name.find(".so") != std::string::npos;
    const std::string file = isPath ? name : programFolder() + "lib" + name + ".so";
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* text = dlerror();
        error_ = text ? text : ("cannot load " + file);
    }
}

DeliverableLoader::~DeliverableLoader() {
    // Deliverables keep threads and exit-time destructors: they stay loaded until exit.
}

void* DeliverableLoader::symbol(const char* name) const {
    if (!handle_) return nullptr;
    return dlsym(handle_, name);
}

} // namespace Host
