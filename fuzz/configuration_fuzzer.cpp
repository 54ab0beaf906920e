// The configuration file is written by hand and holds the password. Reading
// it must end in a configuration, a ConfigNotJson or a ConfigError, nothing else, and neither
// the error nor the logged text may give the password away.
#include "app/config/configuration_file.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>

using nocturna::ConfigError;
using nocturna::ConfigNotJson;
using nocturna::Configuration;
using nocturna::fuzz::check;

namespace {

// The password of the seeds; mutations keep it in many places of the text.
const QString seedPassword = QStringLiteral("s3cret-pass");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    try {
        const Configuration config = nocturna::readConfiguration(bytes);
        const QString logged = nocturna::configurationLogText(config);
        if (config.pw) {
            // Whatever the password, the logged text is the same: it tells
            // nothing about it, however the file spelled or hid it.
            Configuration otherPassword = config;
            otherPassword.pw = *config.pw + QStringLiteral("x");
            check(nocturna::configurationLogText(otherPassword) == logged, "the logged text is blind to the password");
        }
    } catch (const ConfigNotJson& error) {
        // An error never quotes the file, so no text of it can reach the message.
        check(!QString::fromUtf8(error.what()).contains(seedPassword), "an error never shows the password");
    } catch (const ConfigError& error) {
        check(!QString::fromUtf8(error.what()).contains(seedPassword), "an error never shows the password");
    }
    return 0;
}
