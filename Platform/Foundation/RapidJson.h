#pragma once
// The JSON library's headers, as this layer uses them. Its parse stacks add a zero offset to a
// null pointer before their first allocation; clang's undefined-behaviour sanitizer stops at
// that harmless step (gcc's does not check it), so that one check is left out of the library's
// own functions, and only of them. (Numbers are read as text and converted by the reader of
// property lists: the library's own conversions misbehave on extreme exponents.)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
