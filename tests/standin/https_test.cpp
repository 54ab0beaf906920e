#include "tests/standin/standin_fixture.h"

#include <cstdlib>

namespace nocturna::sim::testing {
namespace {

class HttpsTest : public StandinTest {};

TEST_F(HttpsTest, OnlyAClientThatSkipsCertificateChecksGetsThrough) {
    if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
    const auto cert = folder / "cert.pem";
    const auto key = folder / "key.pem";
    // With -nodes the key is written unencrypted, so no passphrase prompt can stall the test.
    const auto command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                         key.string() + " -out " + cert.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    CloudStandinOptions options;
    options.https = true;
    options.certFile = cert;
    options.keyFile = key;
    // The fixture's start() would also build a plain HTTP client, which cannot talk to this port.
    standin = std::make_unique<CloudStandin>(options);
    const int port = standin->start();
    EXPECT_EQ(standin->baseUrl(), "https://127.0.0.1:" + std::to_string(port) + "/");

    httplib::SSLClient verifying("127.0.0.1", port);
    verifying.enable_server_certificate_verification(true);
    const auto refused = verifying.Post("/velmoraapi/token", goodLogin, formType);
    EXPECT_FALSE(refused);
    // Checking the error kind keeps a mere connection failure from passing as a refusal.
    EXPECT_EQ(refused.error(), httplib::Error::SSLServerVerification);

    httplib::SSLClient trusting("127.0.0.1", port);
    trusting.enable_server_certificate_verification(false);
    const auto accepted = trusting.Post("/velmoraapi/token", goodLogin, formType);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
}

TEST_F(HttpsTest, AMissingCertificateStopsTheStart) {
    CloudStandinOptions options;
    options.https = true;
    options.certFile = folder / "absent-cert.pem";
    options.keyFile = folder / "absent-key.pem";
    // Constructed outside EXPECT_THROW, so the exception has to come from start().
    CloudStandin standin(options);
    EXPECT_THROW(standin.start(), std::runtime_error);
}

}  // namespace
}  // namespace nocturna::sim::testing
