#pragma once
#include "Tools/Protocol/Utils/KestaConf.h"
#include "Tools/Protocol/Utils/OrvoConf.h"

#include <rapidjson/document.h>

namespace protocol {

// The members of the "global" object of each family, each named after its record field:
// read from a write request and written into a read's answer, in the record's order.
class GlobalConfFields {
public:
    using Value = rapidjson::Value;
    using Allocator = rapidjson::Document::AllocatorType;

    // Fills out from the "global" object. Refused (1, "Incorrect parameter:<key>" logged)
    // unless it is an object holding every member, each array with at least its entries;
    // longer arrays give their first entries. Scalars are read with JsonTools::getNumberValue,
    // array entries with JsonTools::toIntValue (a text that is not a number throws); Orvo
    // values keep their low byte.
    static int fromJson(const Value& global, Orvo::GlobalConf& out);
    static int fromJson(const Value& global, Kesta::GlobalConf& out);

    // out becomes an object with every member: Orvo values as unsigned bytes, Kesta values
    // as signed integers.
    static void toJson(const Orvo::GlobalConf& conf, Value& out, Allocator& allocator);
    static void toJson(const Kesta::GlobalConf& conf, Value& out, Allocator& allocator);
};

} // namespace protocol
