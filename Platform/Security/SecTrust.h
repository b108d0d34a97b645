#pragma once
// Trust evaluation of server certificate chains: a chain is trusted only when it verifies
// against the trust anchors (the system CA bundle, or a CA file given instead) and names the
// host. Anything that cannot be read or checked is not trusted.
//
// A host that is an IPv4 or IPv6 address is named only by an iPAddress entry of the leaf's
// subjectAltName holding the same address bytes; DNS names and the common name never name it.
#include <cstddef>
#include <cstdint>
#include <string>

struct mbedtls_x509_crt;
struct mbedtls_x509_crt_profile;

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

// Whether the host is written as an address rather than a name: a dotted IPv4 address (in any
// form the resolver reads) or an IPv6 address, bare or in brackets. Any host holding ':' counts
// as one, so that an unreadable address is never checked as a name.
bool SecTrustHostIsAddress(const std::string& host);
// The address bytes of an address host (4 for IPv4, 16 for IPv6); 0 for a name or an address
// that cannot be read.
size_t SecTrustParseAddress(const std::string& host, uint8_t (&address)[16]);
// Whether the certificate's subjectAltName holds an iPAddress entry of the host's address; false
// for a host that is not a readable address.
bool SecTrustCertificateNamesAddress(const mbedtls_x509_crt& certificate, const std::string& host);

using SecTrustVerifyCallback = int (*)(void* data, mbedtls_x509_crt* certificate, int depth, uint32_t* flags);
// mbed TLS's chain verification for host (none: the chain only), with a name host checked by mbed
// TLS and an address host against the leaf's iPAddress entries: a leaf that does not hold the
// address gets MBEDTLS_X509_BADCERT_CN_MISMATCH, seen by the callback as mbed TLS's own name
// mismatch would be. Returns what mbed TLS returns.
int SecTrustVerifyChain(mbedtls_x509_crt& chain, mbedtls_x509_crt& anchors, const mbedtls_x509_crt_profile& profile,
                        const char* host, uint32_t& verifyFlags, SecTrustVerifyCallback callback, void* callbackData);
