#pragma once
#include "Tools/Protocol/ChipType.h"

#include <cstddef>
#include <memory>

class AssistantFactory;
class CurveBaseHandle;

// FitCore's one table of chip families: per family its curve model, its fitting assistant and
// its built-in model tables. Every FitCore choice by family reads it; a new family is a row.
class FamilyTable {
public:
    // The built-in "Default" model tables: channels values each.
    struct ModelDefaults {
        const double* inDb;
        const double* ymaxDb;
        int channels;
    };

    struct Row {
        protocol::ChipType type;
        // A fresh curve model, per request.
        std::unique_ptr<CurveBaseHandle> (*makeCurve)();
        // A fresh assistant factory, per request.
        std::unique_ptr<AssistantFactory> (*makeAssistant)();
        ModelDefaults modelDefaults;
        // The family's rules of "assistant.json" are kept; those of the others are dropped.
        bool keepsAssistantRules;
    };

    // The row of a request's chip-type number; nullptr for a number that names no family.
    static const Row* rowOf(int chipType);
    static const Row& rowOf(protocol::ChipType type);

    // Every row, in chip-type order.
    static auto rows() -> const Row (&)[protocol::chipTypeCount];

    template <size_t N>
    static constexpr ModelDefaults modelDefaults(const double (&inDb)[N], const double (&ymaxDb)[N]) {
        return {inDb, ymaxDb, static_cast<int>(N)};
    }
};
