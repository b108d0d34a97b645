#include "Platform/Security/SecTrust.h"
#include <mbedtls/x509_crt.h>
#include <mutex>
#include "Runtime/Logging/LogAssert.h"

namespace
{
std::mutex s_SecTrustMutex;
std::string s_SecTrustAnchorFile;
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
    const int result = mbedtls_x509_crt_verify(&chain, &anchors, nullptr, host.c_str(), &verifyFlags, nullptr, nullptr);
    return result == 0 && verifyFlags == 0;
}
