/*
 * Holds one analysis as optional texts that callers assign directly and toJson then writes out.
 * Only analysisKnd has to be passed at creation, and std::nullopt will do for it.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace nocturna {

// One sensor's daily analysis.
struct NightAnalysis {
    // The optional arguments given by name at creation, e.g.
    // NightAnalysis(QStringLiteral("01"), {.awakhalfTime = QStringLiteral("0")}).
    struct Named {
        // A member left out of the braces stays absent. C++ accepts the names only in declaration
        // order, so reordering these breaks callers that give several.
        std::optional<QString> awakhalfTime;
        std::optional<QString> analysisTime;
        std::optional<QString> analysisOutbedtotaltime;
        std::optional<QString> analysisAwakhalfcnt;
        std::optional<QString> analysisDaylighttotaltime;
    };

    explicit NightAnalysis(std::optional<QString> analysisKnd, Named named = {});

    std::optional<QString> sensorId;
    // Preset to a text, unlike the other fields, so it is written as "001" unless a caller
    // replaces or resets it.
    std::optional<QString> sensorKnd = QStringLiteral("001");
    std::optional<QString> analysisDate;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QString> awakhalfTime;
    std::optional<QString> analysisTime;
    std::optional<QString> analysisKnd;
    std::optional<QString> analysisSleeptotaltime;
    std::optional<QString> analysisSleeptime;
    std::optional<QString> analysisWakeuptime;
    std::optional<QString> analysisOutbedtotaltime;
    std::optional<QString> analysisOutbedcnt;
    std::optional<QString> analysisAwakhalftotaltime;
    std::optional<QString> analysisAwakhalfcnt;
    std::optional<QString> analysisDaylighttotaltime;

    nlohmann::ordered_json toJson() const;
};

}  // namespace nocturna
