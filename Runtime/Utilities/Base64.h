#pragma once
// Base64 decoding over the standard alphabet (A-Z a-z 0-9 + /). Blanks (bytes 0, 9-13, 32) are
// skipped anywhere; '=' ends the current group early.
#include <cstddef>

// Decodes textLength characters into buffer and returns the number of bytes written.
// Size queries: a null text returns an upper bound of the decoded size; a null buffer or a
// bufferSize of 0 returns the exact decoded size. Returns 0 for an empty text, for a character
// outside the alphabet (bytes decoded before it stay written) and for a buffer too small for
// the exact size (nothing written).
size_t Base64Decode(const char* text, size_t textLength, void* buffer, size_t bufferSize);
