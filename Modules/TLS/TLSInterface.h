#pragma once
// The engine's TLS operations table over mbed TLS (the runtime's TLS interface), and the two
// routines the URL-session transport uses directly.
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/TlsInterface.h"

// The table (filled once, never changed).
const TlsInterface& GetTlsInterface();

// A DER certificate parsed into a new list: null, with code 2 and mbed TLS's code, when refused.
// The list's reference and freeing are the table's.
TlsList* TlsParseDerIntoNewList(const uint8_t* data, size_t size, TlsErrorState* state);
