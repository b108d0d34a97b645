/*
 * Makes server certificates and their private keys as PEM text, signed by a root that is itself
 * generated from a seed. The constructor sets up the random generator, makes the root key and has
 * the root sign itself; each issuing call then makes a fresh key and signs with the root key or,
 * on request, with the new key. Keys and signatures draw on one generator and one serial counter
 * in State, so a result depends on the seed and on the calls made before it. A failing step shows
 * up as an empty string, not as an error code.
 */
#include "Runtime/Testing/TestCertificates.h"
#include <arpa/inet.h>
#include <cstring>
#include <mbedtls/asn1write.h>
#include <mbedtls/bignum.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecp.h>
#include <mbedtls/oid.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

namespace
{
// Entropy for the generator from the seed: xorshift64*, so runs repeat.
int TestCertificateEntropy(void* context, unsigned char* output, size_t size)
{
    // The context is State::entropyState, advanced in place, so a later request continues the
    // sequence instead of repeating it.
    uint64_t& state = *static_cast<uint64_t*>(context);
    for (size_t i = 0; i < size; ++i)
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        output[i] = static_cast<unsigned char>((state * 0x2545F4914F6CDD1DULL) >> 56);
    }
    return 0;
}

// The DER value of a subjectAltName extension: a sequence of dNSName ([2]) and iPAddress ([7])
// entries. mbed TLS writes ASN.1 backwards from the end of the buffer. Empty when an address
// cannot be read or the names do not fit.
std::string TestSubjectAltName(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses)
{
    unsigned char buffer[1024];
    // Starts one past the end; each write moves p down and leaves it on the first byte written.
    unsigned char* p = buffer + sizeof(buffer);
    size_t length = 0;
    // Addresses go first and both lists run from last to first, so the finished sequence reads as
    // the DNS names, then the addresses, each in the caller's order.
    for (size_t i = ipAddresses.size(); i-- > 0;)
    {
        unsigned char address[16];
        // An address is stored as raw bytes, not text: 4 for IPv4, 16 when only the IPv6 parse
        // succeeds.
        size_t size = 4;
        if (inet_pton(AF_INET, ipAddresses[i].c_str(), address) != 1)
        {
            size = 16;
            if (inet_pton(AF_INET6, ipAddresses[i].c_str(), address) != 1)
                return std::string();
        }
        const int written = mbedtls_asn1_write_tagged_string(&p, buffer, MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7,
                                                             reinterpret_cast<const char*>(address), size);
        if (written < 0)
            return std::string();
        length += static_cast<size_t>(written);
    }
    for (size_t i = dnsNames.size(); i-- > 0;)
    {
        const int written = mbedtls_asn1_write_tagged_string(&p, buffer, MBEDTLS_ASN1_CONTEXT_SPECIFIC | 2,
                                                             dnsNames[i].data(), dnsNames[i].size());
        if (written < 0)
            return std::string();
        length += static_cast<size_t>(written);
    }
    // Writing backwards puts the length before the tag. A negative length result is carried into
    // tagSize, so one check covers both.
    const int lengthSize = mbedtls_asn1_write_len(&p, buffer, length);
    const int tagSize = lengthSize < 0
                            ? lengthSize
                            : mbedtls_asn1_write_tag(&p, buffer, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE);
    if (tagSize < 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(p), buffer + sizeof(buffer) - p);
}
} // namespace

struct TestCertificateAuthority::State
{
    // The generator keeps a pointer to this field, so a State must stay at one address while it
    // lives.
    uint64_t entropyState;
    mbedtls_ctr_drbg_context random;
    mbedtls_pk_context rootKey;
    int serial = 1;

    // Xorshift turns zero into zero for ever, so a zero seed is swapped for a nonzero constant.
    explicit State(uint64_t seed) : entropyState(seed == 0 ? 0x9E3779B97F4A7C15ULL : seed)
    {
        mbedtls_ctr_drbg_init(&random);
        mbedtls_pk_init(&rootKey);
        mbedtls_ctr_drbg_seed(&random, &TestCertificateEntropy, &entropyState, nullptr, 0);
    }
    ~State()
    {
        mbedtls_pk_free(&rootKey);
        mbedtls_ctr_drbg_free(&random);
    }

    // Makes a P-256 key. The caller initialises the context before and frees it after, even on
    // failure; the setup has to come first because it creates the EC part that the generation
    // fills.
    bool MakeKey(mbedtls_pk_context& key)
    {
        return mbedtls_pk_setup(&key, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)) == 0 &&
               mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(key), mbedtls_ctr_drbg_random, &random) == 0;
    }

    std::string KeyPEM(mbedtls_pk_context& key)
    {
        unsigned char buffer[2048];
        if (mbedtls_pk_write_key_pem(&key, buffer, sizeof(buffer)) != 0)
            return std::string();
        return std::string(reinterpret_cast<const char*>(buffer));
    }

    // Builds and signs one version 3 certificate, returning PEM text or an empty string. Passing
    // the same key and name as subject and issuer makes it self-signed. The dates are UTC in the
    // form YYYYMMDDhhmmss.
    std::string Certificate(mbedtls_pk_context& subjectKey, const std::string& subject, mbedtls_pk_context& issuerKey,
                            const std::string& issuer, const char* notBefore, const char* notAfter, bool authority,
                            const std::string& subjectAltName = std::string())
    {
        mbedtls_x509write_cert writer;
        mbedtls_x509write_crt_init(&writer);
        mbedtls_mpi number;
        mbedtls_mpi_init(&number);
        // The number is used up even when a later step fails, so no two certificates of one
        // authority share a serial.
        mbedtls_mpi_lset(&number, serial++);
        unsigned char buffer[4096];
        bool ok = mbedtls_x509write_crt_set_serial(&writer, &number) == 0;
        mbedtls_x509write_crt_set_version(&writer, MBEDTLS_X509_CRT_VERSION_3);
        mbedtls_x509write_crt_set_md_alg(&writer, MBEDTLS_MD_SHA256);
        mbedtls_x509write_crt_set_subject_key(&writer, &subjectKey);
        mbedtls_x509write_crt_set_issuer_key(&writer, &issuerKey);
        // The chain stops at the first failure, so the PEM is written only from complete fields,
        // while the frees below run either way. The -1 sets no path length limit, and the 0 marks
        // the extension as not critical.
        ok = ok && mbedtls_x509write_crt_set_subject_name(&writer, subject.c_str()) == 0 &&
             mbedtls_x509write_crt_set_issuer_name(&writer, issuer.c_str()) == 0 &&
             mbedtls_x509write_crt_set_validity(&writer, notBefore, notAfter) == 0 &&
             mbedtls_x509write_crt_set_basic_constraints(&writer, authority ? 1 : 0, -1) == 0 &&
             (subjectAltName.empty() ||
              mbedtls_x509write_crt_set_extension(
                  &writer, MBEDTLS_OID_SUBJECT_ALT_NAME, MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0,
                  reinterpret_cast<const unsigned char*>(subjectAltName.data()), subjectAltName.size()) == 0) &&
             mbedtls_x509write_crt_pem(&writer, buffer, sizeof(buffer), mbedtls_ctr_drbg_random, &random) == 0;
        mbedtls_mpi_free(&number);
        mbedtls_x509write_crt_free(&writer);
        return ok ? std::string(reinterpret_cast<const char*>(buffer)) : std::string();
    }
};

TestCertificateAuthority::TestCertificateAuthority(uint64_t seed) : m_State(new State(seed))
{
    if (m_State->MakeKey(m_State->rootKey))
    {
        m_Root.keyPEM = m_State->KeyPEM(m_State->rootKey);
        m_Root.certificatePEM = m_State->Certificate(m_State->rootKey, "CN=Tevra Test Root", m_State->rootKey,
                                                     "CN=Tevra Test Root", "20200101000000", "20991231235959", true);
    }
}

TestCertificateAuthority::~TestCertificateAuthority()
{
    delete m_State;
}

// The host appears only in the common name. A self-signed result names itself as issuer and does
// not chain to the root; a validity range in the past gives an expired certificate.
TestCertificate TestCertificateAuthority::IssueServer(const std::string& host, const char* notBefore,
                                                      const char* notAfter, bool selfSigned)
{
    TestCertificate issued;
    mbedtls_pk_context key;
    mbedtls_pk_init(&key);
    if (m_State->MakeKey(key))
    {
        const std::string subject = "CN=" + host;
        issued.keyPEM = m_State->KeyPEM(key);
        issued.certificatePEM =
            selfSigned ? m_State->Certificate(key, subject, key, subject, notBefore, notAfter, false)
                       : m_State->Certificate(key, subject, m_State->rootKey, "CN=Tevra Test Root", notBefore, notAfter,
                                              false);
    }
    mbedtls_pk_free(&key);
    return issued;
}

TestCertificate TestCertificateAuthority::IssueServerWithNames(const std::string& commonName,
                                                               const std::vector<std::string>& dnsNames,
                                                               const std::vector<std::string>& ipAddresses)
{
    TestCertificate issued;
    const bool named = !dnsNames.empty() || !ipAddresses.empty();
    const std::string subjectAltName = named ? TestSubjectAltName(dnsNames, ipAddresses) : std::string();
    // Names were asked for but could not be encoded: returns before a key is made, rather than
    // issuing a certificate that silently lacks them.
    if (named && subjectAltName.empty())
        return issued;
    mbedtls_pk_context key;
    mbedtls_pk_init(&key);
    if (m_State->MakeKey(key))
    {
        issued.keyPEM = m_State->KeyPEM(key);
        issued.certificatePEM = m_State->Certificate(key, "CN=" + commonName, m_State->rootKey, "CN=Tevra Test Root",
                                                     "20200101000000", "20991231235959", false, subjectAltName);
    }
    mbedtls_pk_free(&key);
    return issued;
}
