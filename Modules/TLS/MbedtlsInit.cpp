// The TLS module: the shared state of its contexts, and its registration, whose initialisation
// hands the operations table to the scripting runtime.
#include <mutex>
#include "Modules/TLS/TLSInterface.h"
#include "Modules/TLS/TLSSharedState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Modules/TLSModuleHook.h"

namespace
{
// Held for the whole of creation and destruction, so two threads asking at the same moment get one
// state, seeded once.
std::mutex s_TlsSharedMutex;
TlsSharedState* s_TlsShared = nullptr;
// Set when seeding fails and not cleared here: later calls return null at once, without a new
// attempt or a second log line.
bool s_TlsSharedFailed = false;

const ModuleRegistrationInfo s_TLSModuleRecord = {nullptr, 0};
bool s_TLSModuleInitialized = false;

void TLSModuleInitialize()
{
    if (s_TLSModuleInitialized)
        return;
    s_TLSModuleInitialized = true;
    InstallTlsInterface(&GetTlsInterface());
}

void TLSModuleCleanup()
{
    if (!s_TLSModuleInitialized)
        return;
    s_TLSModuleInitialized = false;
    // The runtime gives up the table before the state behind its contexts is destroyed.
    InstallTlsInterface(nullptr);
    DestroyTlsSharedState();
}

void RegisterRealTLSModule()
{
    ModuleRegistry& registry = GetModuleRegistry();
    registry.AddModuleRecord(&s_TLSModuleRecord);
    registry.GetInitializePhase().Register(&TLSModuleInitialize);
    registry.GetCleanupPhase().Register(&TLSModuleCleanup);
}

// Set before main: the registry runs the TLS registration first, ahead of the static start-up
// callbacks.
struct TLSModuleRegistrationInstaller
{
    TLSModuleRegistrationInstaller() { SetTLSModuleRegistration(&RegisterRealTLSModule); }
} s_TLSModuleRegistrationInstaller;
} // namespace

TlsSharedState* GetTlsSharedState()
{
    std::lock_guard<std::mutex> lock(s_TlsSharedMutex);
    if (s_TlsShared != nullptr || s_TlsSharedFailed)
        return s_TlsShared;
    TlsSharedState* state = TEVRA_NEW(TlsSharedState, kMemSecure)();
    // All three parts are initialised before seeding, so the failure path can free each of them.
    mbedtls_x509_crt_init(&state->emptyAnchors);
    mbedtls_entropy_init(&state->entropy);
    mbedtls_ctr_drbg_init(&state->random);
    // The generator keeps a pointer to the entropy context for later reseeding. Both therefore
    // live in one heap object, and the generator is freed first.
    const int code = mbedtls_ctr_drbg_seed(&state->random, mbedtls_entropy_func, &state->entropy, nullptr, 0);
    if (code != 0)
    {
        // mbed TLS codes are negative, so the sign is turned for printing: -52 appears as -0x0034.
        TEVRA_LOG_ERROR("The TLS random generator could not be seeded (mbed TLS error -0x%04x)", static_cast<unsigned>(-code));
        mbedtls_ctr_drbg_free(&state->random);
        mbedtls_entropy_free(&state->entropy);
        mbedtls_x509_crt_free(&state->emptyAnchors);
        TEVRA_DELETE(state, kMemSecure);
        s_TlsSharedFailed = true;
        return nullptr;
    }
    s_TlsShared = state;
    return s_TlsShared;
}

void DestroyTlsSharedState()
{
    std::lock_guard<std::mutex> lock(s_TlsSharedMutex);
    if (s_TlsShared == nullptr)
        return;
    mbedtls_ctr_drbg_free(&s_TlsShared->random);
    mbedtls_entropy_free(&s_TlsShared->entropy);
    mbedtls_x509_crt_free(&s_TlsShared->emptyAnchors);
    TEVRA_DELETE(s_TlsShared, kMemSecure);
    // With the pointer null, a second destroy returns early and a later GetTlsSharedState builds a
    // new state.
    s_TlsShared = nullptr;
}
