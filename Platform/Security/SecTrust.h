#pragma once
// Trust evaluation of server certificate chains: a chain is trusted only when it verifies
// against the trust anchors (the system CA bundle, or a CA file given instead) and names the
// host. Anything that cannot be read or checked is not trusted.
#include <cstdint>
#include <string>

struct mbedtls_x509_crt;

// The system bundle of trusted certificate authorities.
inline constexpr const char* kSecTrustSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

// The CA file that replaces the system bundle for the whole process (the shell's option);
// empty for the system bundle.
void SecTrustSetAnchorFile(const std::string& caFile);
std::string SecTrustGetAnchorFile();

// Loads the anchors from caFile, or when it is empty from the process's anchor file or the
// system bundle; false (logged) when no certificate could be read.
bool SecTrustLoadAnchors(const std::string& caFile, mbedtls_x509_crt& anchors);
// Verifies the chain (leaf first) against the anchors for host; verifyFlags receives mbed TLS's
// reasons when it fails.
bool SecTrustEvaluateServerChain(mbedtls_x509_crt& chain, mbedtls_x509_crt& anchors, const std::string& host,
                                 uint32_t& verifyFlags);
