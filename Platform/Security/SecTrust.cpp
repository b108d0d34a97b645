#include "Platform/Security/SecTrust.h"
#include <arpa/inet.h>
#include <cstring>
#include <mbedtls/asn1.h>
#include <mbedtls/x509_crt.h>
#include <mutex>
#include <netinet/in.h>
#include "Runtime/Logging/LogAssert.h"

namespace
{
std::mutex s_SecTrustMutex;
std::string s_SecTrustAnchorFile;

// The context-specific tag of a GeneralName's iPAddress choice ([7], primitive).
constexpr int kSecTrustIPAddressTag = MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7;

struct SecTrustAddressCheck
{
    bool leafNamesAddress;
    SecTrustVerifyCallback callback;
    void* callbackData;
};

// Runs for every certificate of the verified chain, the leaf (depth 0) last.
int SecTrustAddressCheckCallback(void* data, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    SecTrustAddressCheck& check = *static_cast<SecTrustAddressCheck*>(data);
    if (depth == 0 && !check.leafNamesAddress)
        *flags |= MBEDTLS_X509_BADCERT_CN_MISMATCH;
    return check.callback != nullptr ? check.callback(check.callbackData, certificate, depth, flags) : 0;
}
} // namespace

void SecTrustSetAnchorFile(const std::string& caFile)
{
    std::lock_guard<std::mutex> lock(s_SecTrustMutex);
    s_SecTrustAnchorFile = caFile;
}

std::string SecTrustGetAnchorFile()
{
    std::lock_guard<std::mutex> lock(s_SecTrustMutex);
    return s_SecTrustAnchorFile;
}

bool SecTrustLoadAnchors(const std::string& caFile, mbedtls_x509_crt& anchors)
{
    const std::string configured = caFile.empty() ? SecTrustGetAnchorFile() : caFile;
    const char* path = configured.empty() ? kSecTrustSystemBundle : configured.c_str();
    const int result = mbedtls_x509_crt_parse_file(&anchors, path);
    // A positive result counts certificates of the bundle that could not be read; the others
    // still serve.
    FAIL_IF_V(result < 0 || anchors.version == 0, false, "No trusted certificate authority could be read from '%s'",
              path);
    return true;
}

bool SecTrustEvaluateServerChain(mbedtls_x509_crt& chain, mbedtls_x509_crt& anchors, const std::string& host,
                                 uint32_t& verifyFlags)
{
    verifyFlags = 0;
    if (chain.version == 0 || anchors.version == 0 || host.empty())
    {
        verifyFlags = MBEDTLS_X509_BADCERT_NOT_TRUSTED;
        return false;
    }
    const int result = SecTrustVerifyChain(chain, anchors, mbedtls_x509_crt_profile_default, host.c_str(), verifyFlags,
                                           nullptr, nullptr);
    return result == 0 && verifyFlags == 0;
}

bool SecTrustHostIsAddress(const std::string& host)
{
    uint8_t address[16];
    return host.find(':') != std::string::npos || SecTrustParseAddress(host, address) != 0;
}

size_t SecTrustParseAddress(const std::string& host, uint8_t (&address)[16])
{
    std::string text = host;
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    in6_addr v6;
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1)
    {
        memcpy(address, &v6, sizeof(v6));
        return sizeof(v6);
    }
    // The resolver also reads the shorter and numeric IPv4 forms ("127.1", "0x7f.0.0.1"): an
    // address is what it connects to, whatever its spelling. inet_aton stops at a blank, so only
    // the characters of such forms are let through.
    in_addr v4;
    if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEFxX.") != std::string::npos ||
        inet_aton(text.c_str(), &v4) == 0)
        return 0;
    // A name made of hexadecimal letters only ("cafe.face") is still a name.
    if (text.find_first_of("0123456789") != 0)
        return 0;
    memcpy(address, &v4, sizeof(v4));
    return sizeof(v4);
}

bool SecTrustCertificateNamesAddress(const mbedtls_x509_crt& certificate, const std::string& host)
{
    uint8_t address[16];
    const size_t size = SecTrustParseAddress(host, address);
    if (size == 0)
        return false;
    // mbed TLS keeps every GeneralName of the extension with its tag and raw contents.
    for (const mbedtls_x509_sequence* name = &certificate.subject_alt_names; name != nullptr; name = name->next)
    {
        if (name->buf.tag == kSecTrustIPAddressTag && name->buf.p != nullptr && name->buf.len == size &&
            memcmp(name->buf.p, address, size) == 0)
            return true;
    }
    return false;
}

int SecTrustVerifyChain(mbedtls_x509_crt& chain, mbedtls_x509_crt& anchors, const mbedtls_x509_crt_profile& profile,
                        const char* host, uint32_t& verifyFlags, SecTrustVerifyCallback callback, void* callbackData)
{
    verifyFlags = 0;
    const bool addressHost = host != nullptr && SecTrustHostIsAddress(host);
    if (!addressHost)
        return mbedtls_x509_crt_verify_with_profile(&chain, &anchors, nullptr, &profile, host, &verifyFlags, callback,
                                                    callbackData);
    // mbed TLS compares a host only with DNS names and the common name: the chain is verified
    // without one, and the address is looked up here.
    SecTrustAddressCheck check{SecTrustCertificateNamesAddress(chain, host), callback, callbackData};
    return mbedtls_x509_crt_verify_with_profile(&chain, &anchors, nullptr, &profile, nullptr, &verifyFlags,
                                                &SecTrustAddressCheckCallback, &check);
}
