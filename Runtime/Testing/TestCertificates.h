#pragma once
// Certificates made at test time for TLS tests (EC P-256 keys, PEM texts): a test certificate
// authority and server certificates it signs, or that sign themselves. Generation is
// deterministic for a seed.
#include <cstdint>
#include <string>
#include <vector>

struct TestCertificate
{
    std::string certificatePEM;
    std::string keyPEM;
};

class TestCertificateAuthority
{
public:
    explicit TestCertificateAuthority(uint64_t seed);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const TestCertificate& GetRoot() const { return m_Root; }
    // A server certificate for the host name (its common name), valid between the two times
    // ("YYYYMMDDhhmmss"), signed by the authority, or by its own key when selfSigned.
    TestCertificate IssueServer(const std::string& host, const char* notBefore = "20200101000000",
                                const char* notAfter = "20991231235959", bool selfSigned = false);
    // A server certificate signed by the authority, of the common name, whose subjectAltName
    // lists the DNS names and then the IP addresses (IPv4 or IPv6 texts); none of either leaves
    // the extension out.
    TestCertificate IssueServerWithNames(const std::string& commonName, const std::vector<std::string>& dnsNames,
                                         const std::vector<std::string>& ipAddresses);

    struct State;

private:
    State* m_State;
    TestCertificate m_Root;
};
