/*
 * Checks how a Configuration is read from JSON and written back, and which values it refuses.
 * Absent and null keys both read as empty optionals and are written as null, so a missing value is
 * no error at reading. Wrong types and values out of range throw a ConfigError that carries the
 * key and the kind of fault. A value that some caller needs is demanded later through require,
 * which throws when it is empty.
 */
#include "app/config/configuration.h"

#include <gtest/gtest.h>

namespace nocturna {
namespace {

using Json = nlohmann::ordered_json;

TEST(Configuration, ReadsEveryKeyAndWritesThemBackInOrder) {
    // The keys come in a different order from the one expected back, along with an unknown "extra"
    // and a null minute.
    const Json json =
        Json::parse(R"({"cmdInfoInterval":2,"id":"u","pw":"p","officeCode":"O1","toSleepThreshold":3,"extra":1,)"
                    R"("logsIsAutoScanning":true,"logsAutoScanningMinute":5,"stateInfoIsAutoScanning":false,)"
                    R"("stateInfoAutoScanningMinute":null})");
    const Configuration config = Configuration::fromJson(json);
    EXPECT_EQ(config.id, QStringLiteral("u"));
    EXPECT_EQ(config.toSleepThreshold, 3);
    EXPECT_EQ(config.logsIsAutoScanning, true);
    EXPECT_FALSE(config.stateInfoAutoScanningMinute.has_value());
    // Comparing the dumped text rather than the parsed values also checks the key order.
    // "cmdInfoInterval" moves from first to last, "extra" is dropped and the null is kept.
    EXPECT_EQ(config.toJson().dump(),
              R"({"id":"u","pw":"p","officeCode":"O1","toSleepThreshold":3,"logsIsAutoScanning":true,)"
              R"("logsAutoScanningMinute":5,"stateInfoIsAutoScanning":false,"stateInfoAutoScanningMinute":null,)"
              R"("cmdInfoInterval":2})");
}

TEST(Configuration, MissingKeysAreAbsentAndWrittenAsNull) {
    const Configuration config = Configuration::fromJson(Json::object());
    EXPECT_FALSE(config.cmdInfoInterval.has_value());
    EXPECT_EQ(config.toJson()["cmdInfoInterval"], nullptr);
    // Nine is the number of known keys, so an empty object must still be written out with each of
    // them present.
    EXPECT_EQ(config.toJson().size(), 9u);
}

TEST(Configuration, RejectsValuesOfTheWrongTypeOrOutOfRangeNamingTheKey) {
    using Fault = ConfigError::Fault;
    struct Case {
        const char* json;
        const char* key;
        Fault fault;
    };
    // 3.0 and 3e0 are whole in value, but the JSON library parses them as floating point, so they
    // count as the wrong type. The largest signed 64-bit number still parses as an integer and
    // must therefore be reported as out of range. For the minutes, 0 and 10081 lie one step
    // outside the accepted 1 to 10080.
    const Case cases[] = {
        {R"({"toSleepThreshold":3.0})", "toSleepThreshold", Fault::wrongType},
        {R"({"toSleepThreshold":3e0})", "toSleepThreshold", Fault::wrongType},
        {R"({"logsAutoScanningMinute":"5"})", "logsAutoScanningMinute", Fault::wrongType},
        {R"({"logsIsAutoScanning":1})", "logsIsAutoScanning", Fault::wrongType},
        {R"({"id":42})", "id", Fault::wrongType},
        {R"({"pw":["x"]})", "pw", Fault::wrongType},
        {R"({"logsAutoScanningMinute":0})", "logsAutoScanningMinute", Fault::outOfRange},
        {R"({"logsAutoScanningMinute":10081})", "logsAutoScanningMinute", Fault::outOfRange},
        {R"({"logsAutoScanningMinute":106157275})", "logsAutoScanningMinute", Fault::outOfRange},
        {R"({"stateInfoAutoScanningMinute":-1})", "stateInfoAutoScanningMinute", Fault::outOfRange},
        {R"({"stateInfoAutoScanningMinute":9223372036854775807})", "stateInfoAutoScanningMinute", Fault::outOfRange},
        {R"({"toSleepThreshold":0})", "toSleepThreshold", Fault::outOfRange},
        {R"({"toSleepThreshold":-3})", "toSleepThreshold", Fault::outOfRange},
        {R"({"toSleepThreshold":9223372036854775807})", "toSleepThreshold", Fault::outOfRange},
        {R"({"cmdInfoInterval":-1})", "cmdInfoInterval", Fault::outOfRange},
    };
    for (const Case& c : cases) {
        try {
            Configuration::fromJson(Json::parse(c.json));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ConfigError& error) {
            EXPECT_EQ(error.key(), c.key) << c.json;
            EXPECT_EQ(error.fault(), c.fault) << c.json;
            // The key must appear in the message too, not just in key(), so that a reader of the
            // text alone can find the bad entry.
            EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos) << error.what();
        }
    }
    // Valid JSON that is not an object must fail with the same exception type, although there is
    // no key to blame.
    EXPECT_THROW(Configuration::fromJson(Json::array()), ConfigError);
}

TEST(Configuration, AcceptsTheEdgesOfEachRange) {
    // Both ends of a range are allowed. An interval of 0 is valid here, whereas 0 minutes or a
    // threshold of 0 is refused in the cases above.
    const Configuration edges = Configuration::fromJson(
        Json::parse(R"({"logsAutoScanningMinute":1,"stateInfoAutoScanningMinute":10080,"toSleepThreshold":1440,)"
                    R"("cmdInfoInterval":0})"));
    EXPECT_EQ(edges.logsAutoScanningMinute, 1);
    EXPECT_EQ(edges.stateInfoAutoScanningMinute, 10080);
    EXPECT_EQ(edges.toSleepThreshold, 1440);
    EXPECT_EQ(edges.cmdInfoInterval, 0);
}

TEST(Configuration, RequireNamesTheMissingKey) {
    const Configuration config;
    try {
        // An optional does not know which key it belongs to, so the name is passed beside it and
        // must turn up in the message.
        require(config.officeCode, "officeCode");
        ADD_FAILURE();
    } catch (const ConfigError& error) {
        EXPECT_STREQ(error.what(), "the configuration has no value for \"officeCode\"");
    }
}

}  // namespace
}  // namespace nocturna
