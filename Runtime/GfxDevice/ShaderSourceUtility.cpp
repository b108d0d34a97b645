/*
 * Works on shader text by plain string search, without a preprocessor. Block extraction finds an
 * opening marker, asks a depth-counting helper for the matching end, then copies the body to the
 * result and the text between blocks to the remainder. The other two functions stand apart from
 * it: they read array and struct notation out of parameter names. No state is kept between calls.
 */
#include "Runtime/GfxDevice/ShaderSourceUtility.h"
#include <cstring>

namespace
{
// sizeof counts the terminating null, which is what makes the skip below 7 rather than 6.
const char kEndif[] = "#endif";
// A block ends at its "#endif" and the one character after it (the line feed).
const size_t kEndifSkip = sizeof(kEndif);

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The "#endif" closing a block whose body starts at `from`; npos when the source ends first.
size_t FindMatchingEndif(const core::string& source, size_t from)
{
    int depth = 1;
    size_t position = from;
    for (;;)
    {
        const size_t endif = source.find(kEndif, position);
        if (endif == core::string::npos)
            return core::string::npos;
        // Also matches "#ifdef" and "#ifndef", so those add a level too; "#endif" itself does not
        // contain this text.
        const size_t nestedIf = source.find("#if", position);
        if (nestedIf != core::string::npos && nestedIf < endif)
        {
            ++depth;
            position = nestedIf + 1;
            continue;
        }
        if (--depth == 0)
            return endif;
        position = endif + 1;
    }
}
} // namespace

core::string ExtractIfdefBlocks(const char* keyword, const core::string& source, core::string* remainder)
{
    core::string result(source.get_memory_label());
    // Cleared before source is read, so remainder must not be the same string as source.
    if (remainder != nullptr)
        remainder->clear();
    core::string marker("#ifdef ");
    marker.append(keyword);

    bool tookBlock = false;
    size_t restStart = 0; // where the source after the last taken block resumes
    size_t position = 0;
    for (;;)
    {
        const size_t start = source.find(marker, position);
        if (start == core::string::npos)
            break;
        const size_t body = start + marker.size();
        // The keyword must end here: with keyword A, "#ifdef AB" is passed over.
        if (body >= source.size() || !IsBlank(source[body]))
        {
            position = start + 1;
            continue;
        }
        const size_t endif = FindMatchingEndif(source, body);
        // An unclosed block is not taken; restStart stays put, so its text ends up in the
        // remainder.
        if (endif == core::string::npos)
            break;
        result.append(source.data() + body, endif - body);
        // A block opening right after the previous "#endif" starts inside its skipped character.
        if (remainder != nullptr && start > restStart)
            remainder->append(source.data() + restStart, start - restStart);
        // With "#endif" at 11 the rest resumes at 18, which is one past the end when a
        // 17-character source stops at the directive; hence the size check after the loop.
        restStart = endif + kEndifSkip;
        tookBlock = true;
        position = endif + 1;
    }
    if (remainder != nullptr)
    {
        if (!tookBlock)
            remainder->assign(source);
        else if (restStart < source.size())
            remainder->append(source.data() + restStart, source.size() - restStart);
    }
    return result;
}

bool IsArrayParameterName(const char* name, size_t length, int arraySize, bool* endsWithFirstIndex)
{
    const bool endsWithZero = length >= 4 && memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithFirstIndex != nullptr)
        *endsWithFirstIndex = endsWithZero;
    return endsWithZero || arraySize > 1;
}

bool SplitStructParameterName(const char* name, core::string& structName, core::string& memberName, int& index,
                              core::string& error)
{
    const char* member = strstr(name, "].");
    if (member == nullptr)
    {
        const char* arraySuffix = strstr(name, "Array.");
        if (arraySuffix == nullptr)
            return false;
        // For "LightsArray.color" the suffix is at 6: 11 characters go to the struct name, keeping
        // "Array", and the member starts at 12, past the dot.
        structName.assign(name, static_cast<size_t>(arraySuffix - name) + 5);
        memberName.assign(arraySuffix + 6);
        index = 0;
        return true;
    }
    if (strstr(member + 2, "].") != nullptr)
    {
        error.assign("struct parameter '");
        error.append(name);
        error.append("' has nested arrays");
        return true;
    }
    const char* open = static_cast<const char*>(memchr(name, '[', static_cast<size_t>(member - name)));
    const char* digits = open != nullptr ? open + 1 : member;
    // The decimal value of the leading digits; "x" reads 0 and is told apart from "0" below.
    int value = 0;
    const char* cursor = digits;
    // The cap stops the loop before int can overflow: the largest value reached is 999999999.
    while (cursor < member && *cursor >= '0' && *cursor <= '9' && value < 100000000)
        value = value * 10 + (*cursor++ - '0');
    // Only a lone "0" counts as zero, so "00" is refused like "x".
    const bool isZero = member - digits == 1 && *digits == '0';
    if (open == nullptr || (value == 0 && !isZero))
    {
        error.assign("array index of struct parameter '");
        error.append(name);
        error.append("' cannot be recognized");
        return true;
    }
    structName.assign(name, static_cast<size_t>(open - name));
    memberName.assign(member + 2);
    index = value;
    return true;
}
