#pragma once
// The JSON library's headers, as this layer and its tools use them: the stream reader and writers,
// and the document (a parsed tree of values) for readers that walk what they read. Its parse
// stacks offset their null top pointer before their first allocation, only to compare it with the
// end; clang's undefined-behaviour sanitizer stops at that harmless step ("applying non-zero
// offset to null pointer"; gcc's does not check it), so that one check is left out of the
// library's own functions, and only of them. The standard headers the library includes come
// first, so that the attribute reaches none of their functions (it cannot be added to what is
// already defined). (Numbers are read as text and converted by the reader of property lists: the
// library's own conversions misbehave on extreme exponents.)
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
