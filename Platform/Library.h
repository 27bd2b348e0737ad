#pragma once
#include <string>

namespace Platform {

// Run-time loading of sibling libraries by their Windows module file name.
class Library {
public:
    // "NAL-NL2.dll" -> "libNAL-NL2.so"; a name without ".dll" is kept as it is.
    static std::string moduleFileName(const std::string& windowsName);

    // Loads by bare name (beside the loading library, or on the loader's path).
    static void* loadBare(const std::string& windowsName);
    // Loads "./lib/" + the module file name by its path.
    static void* loadFromLibFolder(const std::string& windowsName);
    // Bare name first, then the "./lib/" folder; nullptr when both fail.
    static void* load(const std::string& windowsName);

    static void* symbol(void* handle, const char* name);
    static void free(void* handle);
    // The loader's text for the last failure.
    static std::string lastError();
};

} // namespace Platform
