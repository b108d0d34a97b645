#pragma once
// The JSON library's document (a parsed tree of values), for readers that walk what they read
// rather than take it as a stream of events. Its parse stacks, like the stream reader's (see
// RapidJson.h), offset their null top pointer before their first allocation, only to compare it
// with the end: clang's undefined-behaviour sanitizer stops at that harmless step ("applying
// non-zero offset to null pointer"), so that one check is left out of the library's own
// functions, and only of them. The standard headers the library includes come first, so that the
// attribute reaches none of their functions (it cannot be added to what is already defined).
#include <cassert>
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
#include <rapidjson/error/en.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
