#include "FitCore/FamilyTable.h"

#include "FitCore/assistant/Kesta/KestaAssistantFactory.h"
#include "FitCore/assistant/Orvo/OrvoAssistantFactory.h"
#include "FitCore/assistant/Zuna/ZunaAssistantFactory.h"
#include "FitCore/curve/Kesta/AlgorithmCurve.h"
#include "FitCore/curve/Kesta/KestaModelDefaults.h"
#include "FitCore/curve/Orvo/AlgorithmCurve.h"
#include "FitCore/curve/Orvo/OrvoModelDefaults.h"
#include "FitCore/curve/Zuna/AlgorithmCurve.h"
#include "FitCore/curve/Zuna/ZunaModelDefaults.h"

namespace {

template <typename Made, typename Base>
std::unique_ptr<Base> make() {
    return std::make_unique<Made>();
}

namespace Orvo = Algorithm::Orvo;
namespace Zuna = Algorithm::Zuna;
namespace Kesta = Algorithm::Kesta;
using protocol::ChipType;
using Table = FamilyTable;

constexpr FamilyTable::Row kRows[] = {
    {ChipType::Orvo, make<Orvo::AlgorithmCurve, CurveBaseHandle>,
     make<Assistant::Orvo::OrvoAssistantFactory, AssistantFactory>,
     Table::modelDefaults(Orvo::kDefaultModelInDb, Orvo::kDefaultModelYmaxDb), false},
    {ChipType::Zuna, make<Zuna::AlgorithmCurve, CurveBaseHandle>,
     make<Assistant::Zuna::ZunaAssistantFactory, AssistantFactory>,
     Table::modelDefaults(Zuna::kDefaultModelInDb, Zuna::kDefaultModelYmaxDb), true},
    {ChipType::Kesta, make<Kesta::AlgorithmCurve, CurveBaseHandle>,
     make<Assistant::Kesta::KestaAssistantFactory, AssistantFactory>,
     Table::modelDefaults(Kesta::kDefaultModelInDb, Kesta::kDefaultModelYmaxDb), true},
};
static_assert(protocol::rowsFollowChipTypes(kRows), "one row per chip type, in number order");

} // namespace

const FamilyTable::Row* FamilyTable::rowOf(int chipType) {
    const std::optional<protocol::ChipType> type = protocol::chipTypeOf(chipType);
    return type ? &rowOf(*type) : nullptr;
}

const FamilyTable::Row& FamilyTable::rowOf(protocol::ChipType type) { return kRows[protocol::toInt(type)]; }

auto FamilyTable::rows() -> const Row (&)[protocol::chipTypeCount] { return kRows; }
