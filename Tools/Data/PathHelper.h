#pragma once
#include <string>

// Folders relative to the host's current directory.
class PathHelper {
public:
    static std::string getBasePath(); // "./"
    static std::string getConfPath(); // "./conf"
    static std::string getLibPath();  // "./lib"
};
