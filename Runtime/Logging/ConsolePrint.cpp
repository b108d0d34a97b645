/*
 * Sends printf-style text to an optional process-wide hook and then, unless the hook returned 0,
 * to standard output. The variadic functions all end in ConsoleVPrintf, which loads the hook once
 * per call, so a concurrent change cannot swap it between the null test and the call.
 * ConsolePrintLong cuts its text into lines and sends each through the same path.
 */
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
// Installed once at start-up and read by every thread that prints.
std::atomic<ConsolePrintHook> s_ConsolePrintHook{nullptr};

const int kDefaultLongChunk = 1023;

inline bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}
} // namespace

void SetConsolePrintHook(ConsolePrintHook hook)
{
    // Pairs with the acquire load: a thread that sees the new hook also sees what was written
    // before it was installed.
    s_ConsolePrintHook.store(hook, std::memory_order_release);
}

ConsolePrintHook GetConsolePrintHook()
{
    return s_ConsolePrintHook.load(std::memory_order_acquire);
}

void ConsoleVPrintf(int outputType, const char* format, va_list args)
{
    if (format == nullptr)
        return;
    ConsolePrintHook hook = GetConsolePrintHook();
    if (hook != nullptr)
    {
        // The hook reads a copy because a va_list is used up by reading, and vfprintf may still
        // need args.
        va_list hookArgs;
        va_copy(hookArgs, args);
        const int result = hook(outputType, format, hookArgs);
        va_end(hookArgs);
        if (result == 0)
            return;
    }
    vfprintf(stdout, format, args);
    fflush(stdout);
}

void ConsolePrintfWithType(int outputType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(outputType, format, args);
    va_end(args);
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(kConsoleOutputPlain, format, args);
    va_end(args);
}

void ConsolePrintLong(const char* text, int chunk)
{
    if (text == nullptr)
        return;
    const size_t pieceLimit = static_cast<size_t>(chunk > 0 ? chunk : kDefaultLongChunk);

    char stackPiece[kDefaultLongChunk + 1];
    char* piece = stackPiece;
    if (pieceLimit > static_cast<size_t>(kDefaultLongChunk))
    {
        piece = static_cast<char*>(TEVRA_MALLOC_NULL(kMemTempAlloc, pieceLimit + 1));
        if (piece == nullptr)
        {
            piece = stackPiece; // print in smaller pieces rather than not at all
        }
    }
    // If a chunk of 5000 could not be allocated, the limit drops to 1023, which the stack buffer
    // holds with its terminator.
    const size_t limit = piece == stackPiece ? std::min<size_t>(pieceLimit, kDefaultLongChunk) : pieceLimit;

    const char* p = text;
    while (IsLineEnd(*p))
        ++p;
    while (*p != '\0')
    {
        // Here p is on an ordinary character and limit is at least 1, so each round advances. With
        // chunk 3, "abcdefg" prints as "abc", "def" and "g".
        size_t length = 0;
        while (length < limit && p[length] != '\0' && !IsLineEnd(p[length]))
            ++length;
        memcpy(piece, p, length);
        piece[length] = '\0';
        ConsolePrintf("%s\n", piece);
        p += length;
        while (IsLineEnd(*p))
            ++p;
    }

    if (piece != stackPiece)
        TEVRA_FREE(kMemTempAlloc, piece);
}
