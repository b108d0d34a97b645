#pragma once
// What every TLS context shares: an empty anchor list (the default anchor chain) and the
// random generator, created on first use and destroyed at shutdown.
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/x509_crt.h>

struct TlsSharedState
{
    mbedtls_x509_crt emptyAnchors;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;
};

// The shared state; null (logged) when the random generator could not be seeded.
TlsSharedState* GetTlsSharedState();
void DestroyTlsSharedState();
