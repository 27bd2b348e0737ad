#pragma once
#include <string>

namespace Platform {

// Run-time loading of sibling libraries by their Windows module file name.
class Library {
public:
    // "NAL-NL2.dll" -> "libNAL-NL2.so"; a name without ".dll" is kept as it is.
    static std::string moduleFileName(const std::string& windowsName);

    // The folder of the library (or program) that holds this code, found with dladdr;
    // empty when it cannot be told.
    static std::string ownFolder();
    // Loads the module file from ownFolder() by its path.
    static void* loadBeside(const std::string& windowsName);
    // Loads by bare name: a module of that file name already in the process (its versioned
    // file included), else the loader's path and the caller's RUNPATH where the loader can
    // tell the caller (a sanitizer's interceptor hides it).
    static void* loadBare(const std::string& windowsName);
    // A handle to a loaded module whose file is fileName or fileName + ".<version>".
    static void* loadedByName(const std::string& fileName);
    // Loads "./lib/" + the module file name by its path.
    static void* loadFromLibFolder(const std::string& windowsName);
    // Beside the loading library, then by bare name, then the "./lib/" folder; nullptr
    // when all fail.
    static void* load(const std::string& windowsName);

    static void* symbol(void* handle, const char* name);
    static void free(void* handle);
};

} // namespace Platform
