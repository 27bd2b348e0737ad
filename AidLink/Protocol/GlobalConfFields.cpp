#include "AidLink/Protocol/GlobalConfFields.h"

#include "Tools/Tools/JsonTools.h"
#include "Tools/Tools/Log.h"

#include <cstddef>
#include <cstring>

namespace protocol {

namespace {

// One member: a field, or an array field of `count` entries.
struct Field {
    const char* key;
    std::size_t offset;
    int count;
};

#define ORVO_FIELD(name, count)                                                                                        \
    Field { #name, offsetof(Orvo::GlobalConf, name), count }
constexpr Field orvoFields[] = {
    ORVO_FIELD(InputCal, 1),      ORVO_FIELD(SwMode, 1),        ORVO_FIELD(VCMode, 1),
    ORVO_FIELD(VCNumSteps, 1),    ORVO_FIELD(VCStepSize, 1),    ORVO_FIELD(ToneLevel, 1),
    ORVO_FIELD(ToneFrequency, 1), ORVO_FIELD(NbrofPrgms, 1),    ORVO_FIELD(LcMap, 1),
    ORVO_FIELD(HcMap, 1),         ORVO_FIELD(TKMap, 1),         ORVO_FIELD(MpoMap, 1),
    ORVO_FIELD(TDir, 2),          ORVO_FIELD(VcEnable, 1),      ORVO_FIELD(AutoSave, 1),
    ORVO_FIELD(Atc, 1),           ORVO_FIELD(OutMode, 1),       ORVO_FIELD(WBEnable, 1),
    ORVO_FIELD(MBEnable, 1),      ORVO_FIELD(TimeConstants, 1), ORVO_FIELD(VCAnalogRange, 1),
    ORVO_FIELD(CoilPGM2Use, 1),   ORVO_FIELD(CalInput, 1),      ORVO_FIELD(DirSpaceing, 1),
    ORVO_FIELD(PGMStartup, 1),    ORVO_FIELD(VcStartUp, 1),     ORVO_FIELD(PowerOnLevel, 1),
    ORVO_FIELD(PowerOnDelay, 1),  ORVO_FIELD(VCBeep, 1),
};
#undef ORVO_FIELD

#define KESTA_FIELD(name, count)                                                                                       \
    Field { #name, offsetof(Kesta::GlobalConf, name), count }
constexpr Field kestaFields[] = {
    KESTA_FIELD(SWMode, 1),
    KESTA_FIELD(VCMode, 1),
    KESTA_FIELD(VCEN, 1),
    KESTA_FIELD(VCPromptMode, 1),
    KESTA_FIELD(PGMPrmpt, 1),
    KESTA_FIELD(WRNPrmpt, 1),
    KESTA_FIELD(VCStartUp, 1),
    KESTA_FIELD(PGMStartup, 1),
    KESTA_FIELD(VCNumSteps, 1),
    KESTA_FIELD(VCStepSize, 1),
    KESTA_FIELD(VCAnalogRange, 1),
    KESTA_FIELD(NbrofPrgms, 1),
    KESTA_FIELD(ToneLevel, 1),
    KESTA_FIELD(ToneFrequency, 1),
    KESTA_FIELD(TRef, 1),
    KESTA_FIELD(DirSpaceing, 1),
    KESTA_FIELD(DirMicCalibration, 1),
    KESTA_FIELD(CalInput, 1),
    KESTA_FIELD(ADSens, 1),
    KESTA_FIELD(Atc, 1),
    KESTA_FIELD(TapMode, 1),
    KESTA_FIELD(TapSensitivity, 1),
    KESTA_FIELD(PowerOnLevel, 1),
    KESTA_FIELD(PowerOnDelay, 1),
    KESTA_FIELD(NoiseLevel, 1),
    KESTA_FIELD(HPEnable, 1),
    KESTA_FIELD(ASave, 1),
    KESTA_FIELD(NoiseFltpreset, 2),
    KESTA_FIELD(OutFltindex, 2),
    KESTA_FIELD(OFEN, 1),
    KESTA_FIELD(NRef, 1),
    KESTA_FIELD(LE, 4),
};
#undef KESTA_FIELD

template <typename Conf, std::size_t N>
constexpr bool coversRecord(const Field (&fields)[N], std::size_t valueBytes) {
    std::size_t bytes = 0;
    for (const Field& field : fields)
        bytes += static_cast<std::size_t>(field.count) * valueBytes;
    return bytes == sizeof(Conf);
}
static_assert(coversRecord<Orvo::GlobalConf>(orvoFields, 1), "every Orvo global field has its member");
static_assert(coversRecord<Kesta::GlobalConf>(kestaFields, 4), "every Kesta global field has its member");

// The first member that global lacks or holds in a form that cannot fill its field;
// nullptr when it holds them all.
template <std::size_t N>
const char* missingMember(const rapidjson::Value& global, const Field (&fields)[N]) {
    if (!global.IsObject()) return "global";
    for (const Field& field : fields) {
        const rapidjson::Value* member = JsonTools::findMember(global, field.key);
        if (!member || member->IsNull()) return field.key;
        if (field.count > 1 && (!member->IsArray() || member->Size() < static_cast<rapidjson::SizeType>(field.count)))
            return field.key;
    }
    return nullptr;
}

template <typename Element, typename Conf, std::size_t N>
Conf readFields(const rapidjson::Value& global, const Field (&fields)[N]) {
    Conf conf{};
    auto* record = reinterpret_cast<unsigned char*>(&conf);
    for (const Field& field : fields) {
        for (int i = 0; i < field.count; ++i) {
            const int number = field.count == 1 ? JsonTools::getNumberValue(global, field.key)
                                                : JsonTools::toIntValue(global[field.key][i]);
            const Element value = static_cast<Element>(number);
            std::memcpy(record + field.offset + static_cast<std::size_t>(i) * sizeof(Element), &value, sizeof value);
        }
    }
    return conf;
}

template <typename Element, typename Json, typename Conf, std::size_t N>
void writeFields(const Conf& conf, const Field (&fields)[N], rapidjson::Value& out,
                 rapidjson::Document::AllocatorType& allocator) {
    const auto* record = reinterpret_cast<const unsigned char*>(&conf);
    auto valueAt = [&](const Field& field, int i) {
        Element value;
        std::memcpy(&value, record + field.offset + static_cast<std::size_t>(i) * sizeof(Element), sizeof value);
        return static_cast<Json>(value);
    };
    out.SetObject();
    for (const Field& field : fields) {
        if (field.count == 1) {
            out.AddMember(rapidjson::StringRef(field.key), valueAt(field, 0), allocator);
            continue;
        }
        rapidjson::Value array(rapidjson::kArrayType);
        for (int i = 0; i < field.count; ++i)
            array.PushBack(valueAt(field, i), allocator);
        out.AddMember(rapidjson::StringRef(field.key), array, allocator);
    }
}

} // namespace

int GlobalConfFields::fromJson(const Value& global, Orvo::GlobalConf& out) {
    if (const char* key = missingMember(global, orvoFields)) {
        LOG_ERROR("Incorrect parameter:{}", key);
        return 1;
    }
    out = readFields<std::uint8_t, Orvo::GlobalConf>(global, orvoFields);
    return 0;
}

int GlobalConfFields::fromJson(const Value& global, Kesta::GlobalConf& out) {
    if (const char* key = missingMember(global, kestaFields)) {
        LOG_ERROR("Incorrect parameter:{}", key);
        return 1;
    }
    out = readFields<std::int32_t, Kesta::GlobalConf>(global, kestaFields);
    return 0;
}

void GlobalConfFields::toJson(const Orvo::GlobalConf& conf, Value& out, Allocator& allocator) {
    writeFields<std::uint8_t, unsigned>(conf, orvoFields, out, allocator);
}

void GlobalConfFields::toJson(const Kesta::GlobalConf& conf, Value& out, Allocator& allocator) {
    writeFields<std::int32_t, int>(conf, kestaFields, out, allocator);
}

} // namespace protocol
