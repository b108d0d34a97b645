/*
 * Issues certificates from a test authority, parses their PEM text with mbed TLS and asks
 * SecTrustEvaluateServerChain which hosts they are trusted for. The first two tests separate the
 * two reasons for refusal: a leaf that does not name the host, and a chain that leads to another
 * root. The last test needs no certificate and checks how a host's spelling decides between
 * address and name.
 */
#include <gtest/gtest.h>
#include <mbedtls/x509_crt.h>
#include <string>
#include "Platform/Security/SecTrust.h"
#include "Runtime/Testing/TestCertificates.h"

namespace
{
// A parsed PEM chain or anchor list, freed with the test.
struct SecTrustTestCertificates
{
    explicit SecTrustTestCertificates(const std::string& pem)
    {
        // The list is initialised before parsing so that the destructor can free it even when
        // parsing fails.
        mbedtls_x509_crt_init(&list);
        // For PEM input mbed TLS wants the terminating zero counted in the length, hence the + 1.
        // A positive result means that some certificates were skipped, so comparing with 0 makes a
        // partly read list count as unparsed.
        parsed =
            mbedtls_x509_crt_parse(&list, reinterpret_cast<const unsigned char*>(pem.c_str()), pem.size() + 1) == 0;
    }
    ~SecTrustTestCertificates() { mbedtls_x509_crt_free(&list); }
    // The list owns heap memory through raw pointers; a copy would free it a second time.
    SecTrustTestCertificates(const SecTrustTestCertificates&) = delete;
    SecTrustTestCertificates& operator=(const SecTrustTestCertificates&) = delete;

    mbedtls_x509_crt list;
    bool parsed = false;
};

// Built on first use and shared by the tests, so that the leaves they issue from it chain to the
// one root they load as anchor.
TestCertificateAuthority& SecTrustTestAuthority()
{
    static TestCertificateAuthority authority(41077);
    return authority;
}
} // namespace

// An address host is named only by an iPAddress entry of the same bytes: never by a DNS name or
// the common name spelling the address, while name hosts keep being checked by name.
TEST(SecTrust, AddressHostsAreMatchedOnlyByTheirAddressEntries)
{
    TestCertificateAuthority& authority = SecTrustTestAuthority();
    const TestCertificate loopback = authority.IssueServerWithNames("loopback", {"known.test"}, {"127.0.0.1"});
    // Two entries, so that finding ::1 requires walking past the first one.
    const TestCertificate loopbackV6 = authority.IssueServerWithNames("loopback", {}, {"192.0.2.7", "::1"});
    const TestCertificate dnsSpelling = authority.IssueServerWithNames("127.0.0.1", {"127.0.0.1", "::1"}, {});
    const TestCertificate commonNameOnly = authority.IssueServer("127.0.0.1");
    struct Case
    {
        const char* name;
        const TestCertificate& certificate;
        const char* host;
        bool trusted;
    };
    const Case cases[] = {
        {"the IPv4 address listed", loopback, "127.0.0.1", true},
        {"another IPv4 address", loopback, "127.0.0.2", false},
        {"the DNS name beside the address", loopback, "known.test", true},
        {"a DNS name not listed", loopback, "other.test", false},
        {"the IPv4 address in the resolver's short form", loopback, "127.1", true},
        {"the IPv4 address mapped into IPv6", loopback, "::ffff:127.0.0.1", false},
        {"the IPv6 address listed after another", loopbackV6, "::1", true},
        {"the IPv6 address in brackets", loopbackV6, "[::1]", true},
        {"the IPv6 address written in full", loopbackV6, "0:0:0:0:0:0:0:1", true},
        {"another IPv6 address", loopbackV6, "::2", false},
        {"an IPv6 address that cannot be read", loopbackV6, "::1%lo", false},
        {"the address only as DNS names", dnsSpelling, "127.0.0.1", false},
        {"the IPv6 address only as a DNS name", dnsSpelling, "::1", false},
        {"the address only as the common name", commonNameOnly, "127.0.0.1", false},
    };
    SecTrustTestCertificates anchors(authority.GetRoot().certificatePEM);
    ASSERT_TRUE(anchors.parsed);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SecTrustTestCertificates chain(c.certificate.certificatePEM);
        ASSERT_TRUE(chain.parsed);
        // Starts with bits set, so that a trusted case also proves that the evaluation clears
        // them.
        uint32_t flags = 0xFFFFu;
        EXPECT_EQ(SecTrustEvaluateServerChain(chain.list, anchors.list, c.host, flags), c.trusted);
        // Compared as a whole: a refusal must carry the mismatch bit alone, which shows that the
        // chain itself verified.
        EXPECT_EQ(flags, c.trusted ? 0u : static_cast<uint32_t>(MBEDTLS_X509_BADCERT_CN_MISMATCH)) << std::hex << flags;
    }
}

// Checking the address in place of the name still verifies the chain.
TEST(SecTrust, AddressHostsStillNeedATrustedChain)
{
    TestCertificateAuthority& authority = SecTrustTestAuthority();
    TestCertificateAuthority stranger(41078);
    const TestCertificate foreign = stranger.IssueServerWithNames("loopback", {}, {"127.0.0.1"});
    SecTrustTestCertificates anchors(authority.GetRoot().certificatePEM);
    SecTrustTestCertificates chain(foreign.certificatePEM);
    ASSERT_TRUE(anchors.parsed);
    ASSERT_TRUE(chain.parsed);
    uint32_t flags = 0;
    EXPECT_FALSE(SecTrustEvaluateServerChain(chain.list, anchors.list, "127.0.0.1", flags));
    EXPECT_NE(flags & MBEDTLS_X509_BADCERT_NOT_TRUSTED, 0u) << std::hex << flags;
    EXPECT_EQ(flags & MBEDTLS_X509_BADCERT_CN_MISMATCH, 0u) << std::hex << flags;
}

TEST(SecTrust, HostsWrittenAsAddresses)
{
    struct Case
    {
        const char* host;
        bool address;
    };
    // "fe80::1%eth0" is an address by its colon alone, although its bytes cannot be read.
    // "cafe.face" has only hexadecimal letters but does not begin with a digit, and "1.2.3.4.test"
    // holds letters that no IPv4 form uses.
    const Case cases[] = {
        {"127.0.0.1", true},    {"10.1", true},        {"0x7f.0.0.1", true}, {"::1", true},           {"[::1]", true},
        {"fe80::1%eth0", true}, {"known.test", false}, {"cafe.face", false}, {"1.2.3.4.test", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecTrustHostIsAddress(c.host), c.address) << c.host;
}
