/*
 * Publishes the TLS table through one atomic pointer; release and acquire make fields filled
 * before installation visible to readers.
 */
#include "Platform/ScriptRuntime/TlsInterface.h"
#include <atomic>

namespace
{
std::atomic<const TlsInterface*> s_InstalledTlsInterface{nullptr};
} // namespace

void InstallTlsInterface(const TlsInterface* table)
{
    s_InstalledTlsInterface.store(table, std::memory_order_release);
}

const TlsInterface* GetInstalledTlsInterface()
{
    return s_InstalledTlsInterface.load(std::memory_order_acquire);
}
