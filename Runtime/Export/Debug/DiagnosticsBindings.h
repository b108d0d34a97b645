#pragma once
// The engine's forced exit for states it cannot continue from.
namespace DiagnosticsScripting
{
inline constexpr int kForceCrashAbort = 2;

// Kind 2 (kForceCrashAbort) aborts the process and does not return; other kinds are logged and
// ignored.
void ForceCrash(int kind);
} // namespace DiagnosticsScripting
