// Forced into every translation unit before any RapidJSON header:
// a broken assertion inside RapidJSON throws instead of aborting the host.
#pragma once
#ifdef __cplusplus
#include <stdexcept>
#ifndef RAPIDJSON_ASSERT
#define RAPIDJSON_ASSERT(x)                                                                                            \
    do {                                                                                                               \
        if (!(x)) throw std::logic_error("json assertion failed: " #x);                                                \
    } while (0)
#endif
#ifndef RAPIDJSON_HAS_STDSTRING
#define RAPIDJSON_HAS_STDSTRING 1
#endif
#endif
