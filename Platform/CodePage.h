#pragma once
#include <string>

namespace Platform {

// UTF-8 to code page 936 (GBK); throws std::range_error("bad conversion") on text
// that is not valid UTF-8 or has no GBK form.
std::string utf8ToGbk(const std::string& utf8);

} // namespace Platform
