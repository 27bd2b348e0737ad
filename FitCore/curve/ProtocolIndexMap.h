#pragma once
#include <rapidjson/document.h>

#include <map>
#include <set>

// Changed parameter groups of an answer: protocol index -> the changed band or entry numbers.
using ProtocolIndexMap = std::map<int, std::set<int>>;

// The answer's "protocolIndexs": [{"protocolIndex": index, "channels": [...]}, ...] in
// ascending order of index and of channel.
inline rapidjson::Value protocolIndexsToJson(const ProtocolIndexMap& changes,
                                             rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value list(rapidjson::kArrayType);
    for (const auto& [index, channels] : changes) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("protocolIndex", index, allocator);
        rapidjson::Value members(rapidjson::kArrayType);
        for (int channel : channels)
            members.PushBack(channel, allocator);
        entry.AddMember("channels", members, allocator);
        list.PushBack(entry, allocator);
    }
    return list;
}
