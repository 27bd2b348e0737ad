#pragma once
#include "Tools/Protocol/ChipType.h"

#include <memory>

namespace protocol {

class ProtocolChipFactory;

// The link's one table of chip families: per family its protocol factory, whether its
// transfers travel in the second dialect's "PCDA" records (and so which records its upload
// filter takes out), and the family rules of the link. Every link choice by family reads
// it; a new family is a row.
class ProtocolFamilyTable {
public:
    struct Row {
        ChipType type;
        // The family's factory with the request text, or without one (null) for uploads.
        std::unique_ptr<ProtocolChipFactory> (*makeFactory)(const char* request);
        // Its transfers above protocol type 3 and its own port I/O use "AT+PCDA"/"OK+PCDA".
        bool usesPcda;
        // Its aids answer the ear item.
        bool readsEar;
        // A scanned device under the product's name with a chip type outside
        // "BluetoothSearchChip" is taken as this family.
        bool takesNamedDevices;
    };

    // The row of a request's chip-type number; nullptr for a number that names no family.
    static const Row* rowOf(int chipType);
    // The family that takes scanned devices by their name.
    static const Row& namedDeviceFamily();
};

} // namespace protocol
