#pragma once
#include "FitCore/curve/ProtocolIndexMap.h"
#include "Tools/Protocol/Utils/KestaConf.h"
#include "Tools/Protocol/Utils/OrvoConf.h"
#include "Tools/Protocol/Utils/ZunaConf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

// The work item of one assistant rule: what the rule asks for, the family's configuration
// record that the parameter handle changes, and the protocol groups that it changed.
struct AssistantItem {
    using Configuration =
        std::variant<std::monostate, std::shared_ptr<protocol::Orvo::ModeConf>,
                     std::shared_ptr<protocol::Zuna::stHearAidConfig>, std::shared_ptr<protocol::Kesta::ModeConf>>;

    int64_t assistantId = 0;
    std::string model;
    std::string type;
    std::string params;
    std::string val;
    std::string chipType;
    int32_t channel = 0;
    int32_t mode = 0;
    ProtocolIndexMap protocolIndexs;
    Configuration configuration;

    // The held record when it is of type Conf, else nullptr.
    template <typename Conf>
    Conf* record() const {
        const auto* held = std::get_if<std::shared_ptr<Conf>>(&configuration);
        return held ? held->get() : nullptr;
    }
    // Replaces the configuration with a new shared copy of conf.
    template <typename Conf>
    void setRecord(const Conf& conf) {
        configuration = std::make_shared<Conf>(conf);
    }
};
