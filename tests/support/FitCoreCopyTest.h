#pragma once
// The built FitCore loaded as a host loads it: a copy of the library in a folder of its own that
// holds a copy of the repository's conf/, so that its data holder and logger are made there even
// when another suite of this program loaded the built one first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class FitCoreCopyTest : public ::testing::Test {
protected:
    using Export = void (*)(const char*, char*&);

    static void enter(const std::string& prefix) {
        previous_ = std::filesystem::current_path();
        root_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::filesystem::copy(VARNELO_CONF, root_ / "conf", std::filesystem::copy_options::recursive);
        std::filesystem::current_path(root_);
        std::filesystem::copy_file(VARNELO_BIN "/libFitCore.so", root_ / "libFitCore.so");
        library_ = dlopen((root_ / "libFitCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    static void leave() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
    }

    // The answer of export `name` to the request, "{}" when the export is missing.
    static std::string callText(const char* name, const std::string& request) {
        auto function = reinterpret_cast<Export>(dlsym(library_, name));
        if (!function) return "{}";
        char* response = nullptr;
        function(request.c_str(), response);
        std::string answer = response ? response : "{}";
        std::free(response);
        return answer;
    }

    // Everything the copy logged at this level.
    static std::string log(const char* level) {
        std::string content;
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "log")) {
            if (entry.path().filename().string().rfind(level, 0) != 0) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            content += s.str();
        }
        return content;
    }

    static inline void* library_ = nullptr;
    static inline std::filesystem::path previous_, root_;
};
