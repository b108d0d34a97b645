/*
 * Checks how a transport puts a parsed certificate to the handler it got from a send record. A
 * test authority issues two server certificates, and a handler that accepts just the first one's
 * bytes counts how often it is asked. The cases run from no handler, through a match and a
 * mismatch, to bytes that do not parse, and end with the handler's reference count.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/TLS/TLSInterface.h"
#include "Modules/TevraWebRequest/Public/Tests/CertificateTestDer.h"
#include "Modules/TevraWebRequest/Public/CertificateHandler.h"
#include "Modules/TevraWebRequest/Public/TransportiPhone.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestCertificates.h"

namespace
{
// Accepts certificates whose leaf is exactly the one it was given.
class CertificateTestHandler : public CertificateHandler
{
public:
    explicit CertificateTestHandler(std::vector<uint8_t> expected) : m_Expected(std::move(expected)) {}
    bool Validate(TlsListRef certificates) override
    {
        // Counted before any TLS call, so a question counts whatever its outcome.
        ++asked;
        const TlsInterface& tls = GetTlsInterface();
        TlsErrorState state = tls.createErrorState();
        const TlsCertificateRef leaf = tls.listGetCertificate(certificates, 0, &state);
        std::vector<uint8_t> der(tls.certificateExportDer(leaf, nullptr, 0, &state));
        tls.certificateExportDer(leaf, der.data(), der.size(), &state);
        return der == m_Expected;
    }
    int asked = 0;

private:
    std::vector<uint8_t> m_Expected;
};

} // namespace

TEST(CertificateHandlerTest, TheTransportAsksTheRequestsHandlerAboutTheParsedLeaf)
{
    TestCertificateAuthority authority(135);
    const std::vector<uint8_t> trusted = CertificateTestDer(authority.IssueServer("trusted.test").certificatePEM);
    const std::vector<uint8_t> other = CertificateTestDer(authority.IssueServer("other.test").certificatePEM);
    ASSERT_FALSE(trusted.empty());

    TransportiPhone bare;
    EXPECT_FALSE(bare.ValidateCertificate(trusted)); // no handler: refused

    CertificateTestHandler* handler = TEVRA_NEW(CertificateTestHandler, kMemWebRequest)(trusted);
    TransportiPhone transport;
    TransportRecord record;
    record.certificateHandler = handler;
    {
        LogCapture capture; // no URL session in this test: the send refuses after taking the record
        transport.Send(record);
    }
    EXPECT_TRUE(transport.ValidateCertificate(trusted));
    EXPECT_FALSE(transport.ValidateCertificate(other));
    {
        LogCapture capture;
        // A sequence tag and a length of three, followed by just one byte of content.
        EXPECT_FALSE(transport.ValidateCertificate({0x30, 0x03, 0x01})); // cut short: never reaches the handler
        EXPECT_TRUE(capture.Contains("the server certificate could not be read"));
    }
    // The trusted and the other certificate; the cut-short bytes add nothing.
    EXPECT_EQ(2, handler->asked);

    // The count: the last release frees the handler (ASan reports it otherwise).
    handler->Retain();
    // The starting reference and the Retain above; the transport's use of the handler adds none.
    EXPECT_EQ(2, handler->GetRefCount());
    handler->Release();
    handler->Release();
}
