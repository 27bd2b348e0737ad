#pragma once
#include <cstdlib>

// The owner of a malloc'd response text (what StringTools::copyToBuffer and allocBuffer
// make, and what the exports answer into): freed when the owner goes, unless release()
// has handed it on.
class ResponseText {
public:
    ResponseText() = default;
    explicit ResponseText(char* owned) : text(owned) {}
    ~ResponseText() { std::free(text); }
    ResponseText(const ResponseText&) = delete;
    ResponseText& operator=(const ResponseText&) = delete;

    // The text, now the caller's; the owner holds none.
    char* release() {
        char* handed = text;
        text = nullptr;
        return handed;
    }

    // Written by the calls that answer into a char*&; what it holds then is this owner's.
    char* text = nullptr;
};
