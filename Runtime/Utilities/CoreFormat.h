#pragma once
// Typed formatting with brace placeholders:
//
//   core::Format("{0} of {1,5:d3}", count, total)
//   core::Format("{name}: {0:x8}", value, core::NamedArg("name", label))
//
// A placeholder holds an argument index or name, optionally ',' and an alignment (positive pads
// on the left, negative on the right, with spaces), optionally ":" and a format spec. "{{"
// and "}}" give one brace; a placeholder without a matching argument is copied unchanged.
//
// Integer specifications: none (plain decimal); d/D n (at least n digits); f/F n (n zero
// decimals, default 2); e/E n (n digits after the point, exponent of at least 3 digits, default
// 6); x/X n (hexadecimal in byte pairs, zero-padded to n); any other letter n (plain when the
// value is at most 10^n, else the e form with a 2-digit exponent; default 10 for 32-bit and 20
// for 64-bit values). Texts ignore the format spec.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include "Runtime/Core/CoreString.h"

namespace core
{
struct FormatArg
{
    // Appends the value's text under the given format spec (the part after ':').
    typedef void (*FormatFunction)(core::string& out, core::string_ref formatSpec, const void* value);

    FormatFunction format;
    const void* value;
    const char* name; // null for positional arguments
};

struct FormatArgs
{
    const FormatArg* args;
    uint32_t count;
    uint32_t namedMask; // bit i set: args[i] has a name
};

namespace format_detail
{
void FormatInt32(core::string& out, core::string_ref formatSpec, const void* value);
void FormatUInt64(core::string& out, core::string_ref formatSpec, const void* value);
void FormatStringRef(core::string& out, core::string_ref formatSpec, const void* value);
void FormatCoreString(core::string& out, core::string_ref formatSpec, const void* value);
void FormatCString(core::string& out, core::string_ref formatSpec, const void* value);
} // namespace format_detail

// A value captured for formatting. Integers up to 32 bits format as 32-bit signed values (unsigned
// 32-bit values as 64-bit unsigned ones, so that they keep their magnitude); 64-bit unsigned
// integers, views, engine strings and zero-terminated texts as themselves.
class FormatValue
{
public:
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    FormatValue(const T& value)
    {
        static_assert(sizeof(T) <= 4 || std::is_unsigned_v<T>, "64-bit signed values have no format kind");
        if constexpr (sizeof(T) <= 4 && (std::is_signed_v<T> || sizeof(T) < 4))
        {
            m_Storage.int32 = static_cast<int32_t>(value);
            m_Arg = {&format_detail::FormatInt32, &m_Storage.int32, nullptr};
        }
        else
        {
            m_Storage.uint64 = static_cast<uint64_t>(value);
            m_Arg = {&format_detail::FormatUInt64, &m_Storage.uint64, nullptr};
        }
    }
    FormatValue(const core::string& value) : m_Arg{&format_detail::FormatCoreString, &value, nullptr} {}
    FormatValue(const core::string_ref& value) : m_Arg{&format_detail::FormatStringRef, &value, nullptr} {}
    FormatValue(const char* value) : m_Arg{&format_detail::FormatCString, nullptr, nullptr}
    {
        m_Storage.cString = value;
        m_Arg.value = &m_Storage.cString;
    }

    FormatValue(const FormatValue& other) { CopyFrom(other); }
    FormatValue& operator=(const FormatValue& other)
    {
        CopyFrom(other);
        return *this;
    }

    const FormatArg& GetArg() const { return m_Arg; }
    void SetName(const char* name) { m_Arg.name = name; }

private:
    void CopyFrom(const FormatValue& other);

    // Values captured by copy; m_Arg.value points here for them, at the caller's object otherwise.
    union Storage
    {
        int32_t int32;
        uint64_t uint64;
        const char* cString;
    };

    FormatArg m_Arg;
    Storage m_Storage = {};
};

// A named argument, referred to as "{name}".
struct NamedArg
{
    NamedArg(const char* name, FormatValue value) : value(value) { this->value.SetName(name); }
    FormatValue value;
};

// Formats with an explicit argument list; the result carries label 1 ("TempAlloc").
core::string Format(core::string_ref format, const FormatArgs& args);

namespace format_detail
{
template <typename T>
FormatValue MakeValue(const T& value)
{
    return FormatValue(value);
}
inline FormatValue MakeValue(const NamedArg& arg)
{
    return arg.value;
}
core::string FormatValues(core::string_ref format, const FormatValue* values, uint32_t count);
} // namespace format_detail

template <typename... TArgs>
core::string Format(core::string_ref format, const TArgs&... args)
{
    static_assert(sizeof...(TArgs) <= 32, "at most 32 format arguments");
    if constexpr (sizeof...(TArgs) == 0)
    {
        return format_detail::FormatValues(format, nullptr, 0);
    }
    else
    {
        const FormatValue values[] = {format_detail::MakeValue(args)...};
        return format_detail::FormatValues(format, values, sizeof...(TArgs));
    }
}

template <typename... TArgs>
core::string Format(const char* format, const TArgs&... args)
{
    return Format(core::string_ref(format), args...);
}
} // namespace core
