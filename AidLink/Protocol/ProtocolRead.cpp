/*
 * Reads one item from the aid: checkParams limits the request to known items, load copies its keys
 * into the stores, coreHandle frames them, and responseHandle turns the decoded values into JSON.
 * DI1 chooses the kind of item and DI0 the part; the check and the answer each switch on DI1, so a
 * new item needs a case in both. load must run first, because frame and answer take their values
 * from the stores, not from the request text.
 */
#include "AidLink/Protocol/ProtocolRead.h"

#include "AidLink/Protocol/Dsp/DspItems.h"
#include "AidLink/Protocol/ProtocolFamilyTable.h"

namespace protocol {

ProtocolRead::ProtocolRead(const char* request) : ProtocolBase(request) {}

int ProtocolRead::getReceiveIntervalTime() { return itemReceiveInterval(); }

int ProtocolRead::checkParams(char*&) {
    const std::uint8_t DI0 = getDI0();
    switch (getDI1()) {
    case DspItems::blockItem:
        // The limit is a distance from the range's start, so reads count blocks from 0: with the
        // base bounds, 5 less 0 admits 0 to 5, the last being the global block.
        return DI0 <= getGlobalIndex() - getModeStart() ? 0 : 1;
    case DspItems::modeSelectionItem:
        return DspItems::contains(DspItems::modeSelection, DI0) ? 0 : 1;
    case DspItems::earItem:
        // A listed DI0 is not enough: the family's row must also say that its aids answer this
        // item.
        return DspItems::contains(DspItems::earSelection, DI0) && readsEar() ? 0 : 1;
    case DspItems::deviceInfoItem:
        return DspItems::contains(DspItems::deviceInfo, DI0) ? 0 : 1;
    default:
        return 1;
    }
}

bool ProtocolRead::readsEar() {
    // A chip type without a row gives null, which counts as not reading the ear item.
    const ProtocolFamilyTable::Row* row = ProtocolFamilyTable::rowOf(getChipType());
    return row && row->readsEar;
}

int ProtocolRead::load() {
    requestStore_.DI0 = getDI0();
    requestStore_.DI1 = getDI1();
    const int chipType = getChipType();
    // Needed before a block reply arrives, since storeBlock stores nothing for a chip type without
    // a layout.
    readStore_.chipType = chipType;
    requestStore_.chipType = chipType;
    readStore_.modeIndex = requestStore_.DI0;
    return chipTypeOf(chipType) ? 0 : 1;
}

int ProtocolRead::coreHandle(std::uint8_t* out) {
    return sendFrame(DspFrame::readRequest(requestStore_.DI0, requestStore_.DI1), out);
}

void ProtocolRead::responseHandle(char*& text) {
    switch (requestStore_.DI1) {
    case DspItems::blockItem:
        // Global block and mode slots share the same DI1, so only DI0 tells them apart.
        if (requestStore_.DI0 == getGlobalIndex())
            globalConfHandle(text);
        else
            modeConfHandle(text);
        return;
    case DspItems::modeSelectionItem:
        modeHandle(text);
        return;
    case DspItems::earItem:
        earHandle(text);
        return;
    case DspItems::deviceInfoItem:
        deviceInfoHandle(text);
        return;
    default:
        emptyAnswer(text);
        return;
    }
}

void ProtocolRead::modeConfHandle(char*& text) { emptyAnswer(text); }

void ProtocolRead::earHandle(char*& text) { emptyAnswer(text); }

void ProtocolRead::globalConfHandle(char*& text) { emptyAnswer(text); }

// Answers just the part that was asked for. The key modeLevel therefore holds a single number for
// one level, but an array when modeSelectionAll asks for everything.
void ProtocolRead::modeHandle(char*& text) {
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& allocator = doc.GetAllocator();
    const std::uint8_t DI0 = requestStore_.DI0;
    if (DI0 == 0) {
        doc.AddMember("mode", static_cast<unsigned>(readStore_.mode), allocator);
    } else if (DI0 <= DspItems::modeLevelCount) {
        // Levels are asked for from 1, so DI0 3 answers modeLevel[2]; storeModeSelection uses the
        // same shift, and the two must agree.
        doc.AddMember("modeLevel", static_cast<unsigned>(readStore_.modeLevel[DI0 - 1]), allocator);
    } else if (DI0 == DspItems::modeSelectionAll) {
        rapidjson::Value levels(rapidjson::kArrayType);
        for (std::uint8_t level : readStore_.modeLevel)
            levels.PushBack(static_cast<unsigned>(level), allocator);
        doc.AddMember("mode", static_cast<unsigned>(readStore_.mode), allocator);
        doc.AddMember("modeLevel", levels, allocator);
    } else {
        emptyAnswer(text);
        return;
    }
    answer(doc, text);
}

void ProtocolRead::deviceInfoHandle(char*& text) {
    rapidjson::Document doc(rapidjson::kObjectType);
    const int index = DspItems::deviceInfoIndex(requestStore_.DI0);
    // An unlisted DI0 gives an empty JSON object, not an empty text.
    if (index >= 0) {
        const std::string& info = readStore_.deviceInfo[index];
        // The key is only referenced, so the key table must outlive doc; the value is copied into
        // doc's allocator.
        doc.AddMember(rapidjson::StringRef(DspItems::deviceInfoKeys[index]),
                      rapidjson::Value(info.c_str(), static_cast<rapidjson::SizeType>(info.size()), doc.GetAllocator()),
                      doc.GetAllocator());
    }
    answer(doc, text);
}

} // namespace protocol
