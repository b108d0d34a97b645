// The class library's text: string operations, StringBuilder, invariant ToString and Parse of
// the primitive types, String.Format, enumeration names and GUIDs.
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Guid.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/TextFormatting.h"
#include "Runtime/Utilities/RandomSeedBytes.h"

namespace osk
{
namespace
{
// Gives scripts the native bodies behind String, StringBuilder, the number types, Boolean, Enum
// and Guid. A script call reaches a free function through StaticInvoker or InstanceInvoker; the
// function works on UTF-16 views directly or converts to UTF-8 for the shared formatters and
// parsers, then builds a new managed string or value. Bad input leaves through the Raise helpers,
// which the code relies on not to return. DefineCorlibText binds the functions to their script
// names and fills s_StringBuilder and s_Guid, so it has to run before Guid::GetClass or
// Guid_Equals can give a useful answer.
constexpr uint16_t kInstance = kMethodAttributePublic;
constexpr uint16_t kStatic = kMethodAttributePublic | kMethodAttributeStatic;
constexpr uint16_t kVirtual = kMethodAttributePublic | kMethodAttributeVirtual;

// Both stay null until DefineCorlibText stores the classes it builds.
Class* s_StringBuilder;
Class* s_Guid;

// A growable UTF-16 buffer. The capacity is chars->length and the used part is length, with length
// never above the capacity. The constructor does nothing, so the methods count on a new object
// starting with a null chars and a zero length.
struct StringBuilder : Object
{
    Array* chars; // Char[]
    int32_t length;
};
OSK_SCRIPT_CLASS(StringBuilder);

// Hands the checked string back so that the check can sit inside the expression that uses it, as
// in ToView(RequireString(value, "value")).
String* RequireString(String* value, const char* parameter)
{
    if (value == nullptr)
        RaiseArgumentNullException(parameter);
    return value;
}

// String
String* String_Concat(String* a, String* b)
{
    // Both views are taken before the allocation and read after it, so the source strings have to
    // stay alive and in place while AllocateString runs.
    const std::u16string_view x = ToView(a);
    const std::u16string_view y = ToView(b);
    String* result = AllocateString(static_cast<int32_t>(x.size() + y.size()));
    // Sizes count UTF-16 units while memcpy counts bytes, hence the factor sizeof(char16_t). The
    // second copy starts x.size() units in, right behind the first.
    memcpy(StringChars(result), x.data(), x.size() * sizeof(char16_t));
    memcpy(StringChars(result) + x.size(), y.data(), y.size() * sizeof(char16_t));
    return result;
}
String* String_Substring(String* self, int32_t start, int32_t length)
{
    // Subtracting on the right avoids the overflow that start + length could hit, and the earlier
    // test for a negative length keeps the subtraction itself in range. With 5 units, start 3 and
    // length 3 give 3 > 2 and raise for "length"; start 6 raises for "startIndex"; start 5 with
    // length 0 is allowed and yields an empty string.
    if (start < 0 || length < 0 || start > self->length - length)
        RaiseArgumentOutOfRangeException(start < 0 || start > self->length ? "startIndex" : "length");
    return NewStringUtf16(StringChars(self) + start, static_cast<size_t>(length));
}
int32_t String_IndexOf(String* self, String* value)
{
    // The search compares UTF-16 units exactly, without case folding or culture rules. An empty
    // value is found at 0, even in an empty string.
    const size_t found = ToView(self).find(ToView(RequireString(value, "value")));
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}
String* String_Replace(String* self, String* oldValue, String* newValue)
{
    const std::u16string_view from = ToView(RequireString(oldValue, "oldValue"));
    // An empty pattern matches at any position, so without this check the loop below would never
    // end.
    if (from.empty())
        RaiseArgumentException("String cannot be of zero length.", "oldValue");
    std::u16string text(ToView(self));
    const std::u16string_view to = ToView(newValue);
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. Replacing "a" by "aa" in "aba" gives "aaba", goes on at 2, gives
    // "aabaa", goes on at 5 and stops.
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return NewStringUtf16(text.data(), text.size());
}
String* String_ToUpperInvariant(String* self)
{
    std::u16string text(ToView(self));
    // Only the ASCII letters a to z change, by the fixed distance of 32 to their capitals (97
    // becomes 65). Other units, such as é or the halves of a surrogate pair, pass through, so the
    // length stays the same.
    for (char16_t& c : text)
        c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    return NewStringUtf16(text.data(), text.size());
}
String* String_ToLowerInvariant(String* self)
{
    std::u16string text(ToView(self));
    // Mirrors String_ToUpperInvariant: A to Z move up by 32 and other units are kept.
    for (char16_t& c : text)
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    return NewStringUtf16(text.data(), text.size());
}
String* String_Trim(String* self)
{
    std::u16string_view text = ToView(self);
    // Just these four characters count as white space; a no-break space, for example, stays in the
    // text.
    auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    // Trimming only narrows the view, and one string is made at the end. The empty test has to
    // come first, because front() and back() are undefined on an empty view, which is what a text
    // of nothing but spaces shrinks to.
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return NewStringUtf16(text.data(), text.size());
}
bool String_StartsWith(String* self, String* value)
{
    // Compares units exactly, so case matters, and an empty value is a prefix of any string.
    // String_EndsWith follows the same rules at the other end.
    return ToView(self).starts_with(ToView(RequireString(value, "value")));
}
bool String_EndsWith(String* self, String* value)
{
    return ToView(self).ends_with(ToView(RequireString(value, "value")));
}
bool String_IsNullOrEmpty(String* value)
{
    return value == nullptr || value->length == 0;
}
bool String_op_Equality(String* a, String* b)
{
    return StringEquals(a, b);
}
int32_t String_CompareOrdinal(String* a, String* b)
{
    // Orders by the numeric value of the units, so "a" (97) sorts after "B" (66), and a string
    // sorts after its own prefix. The sign is then reduced to -1, 0 or 1, because compare promises
    // only a sign.
    const int result = ToView(a).compare(ToView(b));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}
Array* String_Split(String* self, char16_t separator)
{
    std::vector<std::u16string_view> parts;
    std::u16string_view text = ToView(self);
    // Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty string gives one empty
    // piece. The loop has no condition because the last piece is known only when find fails.
    for (size_t start = 0;;)
    {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start));
        if (at == std::u16string_view::npos)
            break;
        // After a trailing separator start equals text.size(), which find and substr both accept,
        // so "a," ends with an empty piece.
        start = at + 1;
    }
    // The pieces are collected first because the managed array needs its final length when it is
    // created.
    Array* result = NewArray(Corlib().string, static_cast<int64_t>(parts.size()));
    // The views point into self, which this frame keeps alive.
    for (size_t i = 0; i < parts.size(); ++i)
        StoreReference(&ArrayElements<Object*>(result)[i],
                       static_cast<Object*>(NewStringUtf16(parts[i].data(), parts[i].size())));
    return result;
}
String* String_Format(String* format, Array* arguments)
{
    // The formatter works in UTF-8, so the format is converted on the way in and the result on the
    // way out.
    return NewString(FormatComposite(ToUtf8(RequireString(format, "format")), arguments));
}

// StringBuilder
void StringBuilder_ctor(StringBuilder*) {}
// The append methods all end here. It grows the buffer if needed, copies the units behind the used
// part and returns self so that calls can be chained.
StringBuilder* AppendUnits(StringBuilder* self, const char16_t* units, size_t count)
{
    // The sum is made in 64 bits so that passing INT32_MAX is seen here instead of wrapping to a
    // negative length.
    const int64_t needed = static_cast<int64_t>(self->length) + static_cast<int64_t>(count);
    if (needed > INT32_MAX)
        RaiseArgumentOutOfRangeException("repeatCount");
    const int64_t capacity = self->chars != nullptr ? static_cast<int64_t>(self->chars->length) : 0;
    if (needed > capacity)
    {
        // Capacity at least doubles, with a floor of 16, which keeps the copying cost of many
        // small appends low. One unit added to a full 16 gives 32; 40 units added to 10 used of 16
        // need 50 and get exactly 50.
        Array* grown = NewArray(Corlib().charClass, std::max<int64_t>(needed, std::max<int64_t>(16, capacity * 2)));
        if (self->chars != nullptr)
            memcpy(ArrayElements<char16_t>(grown), ArrayElements<char16_t>(self->chars),
                   static_cast<size_t>(self->length) * sizeof(char16_t));
        // The new array replaces the old one only after the used units were copied. If NewArray
        // raises, neither chars nor length has changed and the builder keeps its content.
        // References held by managed objects are written through StoreReference throughout, so new
        // code should do the same.
        StoreReference(&self->chars, grown);
    }
    memcpy(ArrayElements<char16_t>(self->chars) + self->length, units, count * sizeof(char16_t));
    self->length = static_cast<int32_t>(needed);
    return self;
}
StringBuilder* StringBuilder_Append(StringBuilder* self, String* value)
{
    const std::u16string_view text = ToView(value);
    return AppendUnits(self, text.data(), text.size());
}
StringBuilder* StringBuilder_AppendChar(StringBuilder* self, char16_t value)
{
    // The parameter itself serves as a run of one unit; its address is needed only until
    // AppendUnits has copied it.
    return AppendUnits(self, &value, 1);
}
StringBuilder* StringBuilder_AppendObject(StringBuilder* self, Object* value)
{
    // The empty format string asks ToInvariantString for the default form, and the text passes
    // through a temporary managed string.
    return StringBuilder_Append(self, NewString(ToInvariantString(value, "")));
}
StringBuilder* StringBuilder_AppendFormat(StringBuilder* self, String* format, Array* arguments)
{
    // The whole text is formatted before anything is appended, so a format that raises leaves the
    // builder as it was.
    return StringBuilder_Append(self, String_Format(format, arguments));
}
int32_t StringBuilder_get_Length(StringBuilder* self)
{
    return self->length;
}
void StringBuilder_Clear(StringBuilder* self)
{
    // The buffer is kept, so later appends reuse its capacity. The old units remain in it but lie
    // beyond length, where no method reads them.
    self->length = 0;
}
String* StringBuilder_ToString(StringBuilder* self)
{
    // Only the first length units are passed on; the rest of the buffer is spare room or left over
    // from before a Clear. A builder that never grew a buffer has no array to read and gives the
    // empty string.
    return self->chars != nullptr
               ? NewStringUtf16(ArrayElements<char16_t>(self->chars), static_cast<size_t>(self->length))
               : EmptyString();
}

// Numbers
String* Int32_ToString(int32_t* self)
{
    std::string text;
    // Instance methods of the number types receive a pointer to the raw value, not a boxed object.
    // The result of the formatter is ignored here, while Int32_ToStringFormat has to check it
    // because its format comes from the script.
    FormatInt64(*self, "", text);
    return NewString(text);
}
String* Int32_ToStringFormat(int32_t* self, String* format)
{
    std::string text;
    if (!FormatInt64(*self, ToUtf8(format), text, 32))
        RaiseFormatException("Format specifier was invalid.");
    return NewString(text);
}
int32_t Int32_Parse(String* text)
{
    int64_t value = 0;
    // Passing the Int32 limits to the parser is what lets the cast at the end narrow without
    // losing bits. Any failure the parser reports ends in the same FormatException.
    if (!ParseInt64(ToUtf8(RequireString(text, "s")), INT32_MIN, INT32_MAX, value))
        RaiseFormatException("Input string was not in a correct format.");
    return static_cast<int32_t>(value);
}
bool Int32_TryParse(String* text, int32_t& result)
{
    int64_t value = 0;
    // Null is tested first, so it counts as a failed parse instead of raising as in Int32_Parse.
    const bool parsed = text != nullptr && ParseInt64(ToUtf8(text), INT32_MIN, INT32_MAX, value);
    // The out value is written on both paths: a failed parse yields 0, whatever the parser left in
    // value.
    result = parsed ? static_cast<int32_t>(value) : 0;
    return parsed;
}
String* Single_ToString(float* self)
{
    std::string text;
    // The float widens to double for the shared formatter. The flag is true in both Single methods
    // and false in Double_ToString, which is how the formatter can tell the two types apart.
    FormatDouble(*self, "", true, text);
    return NewString(text);
}
String* Single_ToStringFormat(float* self, String* format)
{
    std::string text;
    if (!FormatDouble(*self, ToUtf8(format), true, text))
        RaiseFormatException("Format specifier was invalid.");
    return NewString(text);
}
float Single_Parse(String* text)
{
    double value = 0;
    // The text is read at double precision and narrowed only on return, so extra digits are lost
    // there: "16777217" comes back as 16777216.
    if (!ParseDouble(ToUtf8(RequireString(text, "s")), value))
        RaiseFormatException("Input string was not in a correct format.");
    return static_cast<float>(value);
}
String* Double_ToString(double* self)
{
    std::string text;
    FormatDouble(*self, "", false, text);
    return NewString(text);
}
double Double_Parse(String* text)
{
    double value = 0;
    if (!ParseDouble(ToUtf8(RequireString(text, "s")), value))
        RaiseFormatException("Input string was not in a correct format.");
    return value;
}
String* Boolean_ToString(bool* self)
{
    return NewString(*self ? "True" : "False");
}

// Enum: instance methods receive the boxed enum.
String* Enum_ToString(Object* self)
{
    // One function serves every enumeration, because the boxed object's own class says how to read
    // the value and which names apply.
    return NewString(FormatEnumValue(self->klass, ReadEnumValue(self->klass, Unbox(self))));
}
Object* Enum_Parse(ReflectionType* type, String* value, bool ignoreCase)
{
    if (type == nullptr)
        RaiseArgumentNullException("enumType");
    // Must precede the parse, which works from the names and values of an enumeration class.
    if (!type->klass->enumType)
        RaiseArgumentException("Type provided must be an Enum.", "enumType");
    int64_t parsed = 0;
    // The parser delivers the value as 64 bits whatever the enumeration's underlying type, and
    // BoxEnum turns it into an object of that enumeration.
    if (!ParseEnumValue(type->klass, ToUtf8(RequireString(value, "value")), ignoreCase, parsed))
        RaiseArgumentException(("Requested value '" + ToUtf8(value) + "' was not found.").c_str(), nullptr);
    return BoxEnum(type->klass, parsed);
}
Array* Enum_GetValues(ReflectionType* type)
{
    if (type == nullptr)
        RaiseArgumentNullException("enumType");
    std::vector<const Field*> values;
    for (const Field* field : type->klass->fields)
    {
        // Picks the static fields that have storage, which are the named constants; an instance
        // field is left out. The order is that of the class's field list, unsorted, and two names
        // with the same value give two elements.
        if (field->IsStatic() && field->staticAddress != nullptr)
            values.push_back(field);
    }
    Array* result = NewArray(type->klass, static_cast<int64_t>(values.size()));
    // The array holds raw values rather than boxed objects, so elements are placed by byte offset:
    // with a valueSize of 4, the third value goes to byte 8.
    for (size_t i = 0; i < values.size(); ++i)
        memcpy(ArrayElements<char>(result) + i * type->klass->valueSize, values[i]->staticAddress,
               type->klass->valueSize);
    return result;
}

Guid Guid_NewGuid()
{
    Guid guid;
    // The whole struct is filled with random bytes. When none can be had the call raises, so a
    // caller never receives a predictable or partly filled GUID.
    if (!GetRandomSeedBytes(&guid, sizeof(guid)))
        RaiseInvalidOperationException("No random bytes are available for a new GUID.");
    // Both masks have to follow the random fill, which would overwrite them. They fix 6 of the 128
    // bits: 0xABCD in c becomes 0x4BCD, and 0xFF in d[0] becomes 0xBF.
    guid.c = static_cast<uint16_t>((guid.c & 0x0FFF) | 0x4000);  // version 4
    guid.d[0] = static_cast<uint8_t>((guid.d[0] & 0x3F) | 0x80); // RFC 4122 variant
    return guid;
}
String* Guid_ToString(Guid* self)
{
    return GuidToString(*self);
}
Guid Guid_Parse(String* input)
{
    return ParseGuid(input);
}
bool Guid_Equals(Guid* self, Object* other)
{
    // The order of the tests matters: null is ruled out before klass is read, and the class is
    // matched before Unbox is read as a Guid. Here self points to the raw value while other is a
    // boxed object; any other class compares unequal instead of raising.
    return other != nullptr && other->klass == s_Guid && memcmp(self, Unbox(other), sizeof(Guid)) == 0;
}
} // namespace

Class* Guid::GetClass()
{
    return s_Guid;
}

bool Guid::IsEmpty() const
{
    return *this == Guid{};
}

bool Guid::operator==(const Guid& other) const
{
    // Compares the raw bytes, as Guid_Equals does, so Guid must stay free of padding for equal
    // values to compare equal.
    return memcmp(this, &other, sizeof(Guid)) == 0;
}

String* GuidToString(const Guid& guid)
{
    // Room for 32 digits, 4 dashes and the terminating null. Zero padding keeps the width fixed,
    // so 1 in a prints as 00000001.
    char text[37];
    snprintf(text, sizeof(text), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.a, guid.b, guid.c,
             guid.d[0], guid.d[1], guid.d[2], guid.d[3], guid.d[4], guid.d[5], guid.d[6], guid.d[7]);
    return NewString(text);
}

// Accepts just the form GuidToString writes, in either letter case: no braces, no surrounding
// spaces, no form without dashes. The digits are first gathered without dashes, then cut into the
// fields.
Guid ParseGuid(String* input)
{
    const std::string text = ToUtf8(RequireString(input, "input"));
    std::string hex;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // A dash counts only at the four places between the groups of 8-4-4-4-12; anywhere else it
        // fails the digit test below.
        const bool dash = c == '-' && (i == 8 || i == 13 || i == 18 || i == 23);
        if (dash)
            continue;
        // A text of the wrong length fails at its first character that is not an accepted dash.
        // The cast is needed because isxdigit is undefined for negative values, which bytes of
        // non-ASCII UTF-8 can be where char is signed.
        if (!isxdigit(static_cast<unsigned char>(c)) || text.size() != 36)
            RaiseFormatException("Guid should contain 32 digits with 4 dashes (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx).");
        hex.push_back(c);
    }
    // Catches what the loop lets through: an empty text, which never enters it, and 36 digits
    // without dashes. With 36 characters, 32 digits mean that all four dashes were in place.
    if (hex.size() != 32)
        RaiseFormatException("Guid should contain 32 digits with 4 dashes (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx).");
    // stoull cannot throw here, as hex holds only checked digits and no piece is longer than 8.
    auto read = [&hex](size_t at, size_t digits) { return std::stoull(hex.substr(at, digits), nullptr, 16); };
    Guid guid;
    guid.a = static_cast<uint32_t>(read(0, 8));
    guid.b = static_cast<uint16_t>(read(8, 4));
    guid.c = static_cast<uint16_t>(read(12, 4));
    // The last 16 digits fill d in pairs, from offset 16 for d[0] to offset 30 for d[7].
    for (size_t i = 0; i < 8; ++i)
        guid.d[i] = static_cast<uint8_t>(read(16 + 2 * i, 2));
    return guid;
}

// The basic classes in Corlib() have to exist by now, since they type the signatures below.
// Functions bound with StaticInvoker carry kStatic; those bound with InstanceInvoker take self
// first and carry kInstance or kVirtual. Keep invoker and flags in step when adding a method.
void DefineCorlibText(Image& image)
{
    const CorlibClasses& c = Corlib();
    Class* objects = GetArrayClass(c.object, 1);
    Class* string = c.string;
    ClassBuilder(string)
        .Method("Concat", &StaticInvoker<&String_Concat>::Invoke, ByVal(string),
                {{"str0", ByVal(string)}, {"str1", ByVal(string)}}, kStatic)
        .Method("Substring", &InstanceInvoker<&String_Substring>::Invoke, ByVal(string),
                {{"startIndex", ByVal(c.int32)}, {"length", ByVal(c.int32)}}, kInstance)
        .Method("IndexOf", &InstanceInvoker<&String_IndexOf>::Invoke, ByVal(c.int32), {{"value", ByVal(string)}},
                kInstance)
        .Method("Replace", &InstanceInvoker<&String_Replace>::Invoke, ByVal(string),
                {{"oldValue", ByVal(string)}, {"newValue", ByVal(string)}}, kInstance)
        .Method("ToUpperInvariant", &InstanceInvoker<&String_ToUpperInvariant>::Invoke, ByVal(string), {}, kInstance)
        .Method("ToLowerInvariant", &InstanceInvoker<&String_ToLowerInvariant>::Invoke, ByVal(string), {}, kInstance)
        .Method("Trim", &InstanceInvoker<&String_Trim>::Invoke, ByVal(string), {}, kInstance)
        .Method("StartsWith", &InstanceInvoker<&String_StartsWith>::Invoke, ByVal(c.boolean),
                {{"value", ByVal(string)}}, kInstance)
        .Method("EndsWith", &InstanceInvoker<&String_EndsWith>::Invoke, ByVal(c.boolean), {{"value", ByVal(string)}},
                kInstance)
        .Method("IsNullOrEmpty", &StaticInvoker<&String_IsNullOrEmpty>::Invoke, ByVal(c.boolean),
                {{"value", ByVal(string)}}, kStatic)
        .Method("op_Equality", &StaticInvoker<&String_op_Equality>::Invoke, ByVal(c.boolean),
                {{"a", ByVal(string)}, {"b", ByVal(string)}}, kStatic)
        .Method("CompareOrdinal", &StaticInvoker<&String_CompareOrdinal>::Invoke, ByVal(c.int32),
                {{"strA", ByVal(string)}, {"strB", ByVal(string)}}, kStatic)
        .Method("Split", &InstanceInvoker<&String_Split>::Invoke, ByVal(GetArrayClass(string, 1)),
                {{"separator", ByVal(c.charClass)}}, kInstance)
        .Method("Format", &StaticInvoker<&String_Format>::Invoke, ByVal(string),
                {{"format", ByVal(string)}, {"args", ByVal(objects)}}, kStatic)
        .Done();

    ClassBuilder builder(image, "System.Text", "StringBuilder", sizeof(StringBuilder));
    // The class is fetched before the methods are added because the Append signatures return
    // StringBuilder itself. Field offsets come from the C++ struct, so moving a member there needs
    // no change here.
    s_StringBuilder = builder.GetClass();
    builder.Sealed()
        .Field("m_ChunkChars", ByVal(GetArrayClass(c.charClass, 1)), OffsetOf(&StringBuilder::chars),
               kFieldAttributePrivate)
        .Field("m_ChunkLength", ByVal(c.int32), OffsetOf(&StringBuilder::length), kFieldAttributePrivate)
        .Method(".ctor", &InstanceInvoker<&StringBuilder_ctor>::Invoke, ByVal(c.voidClass), {}, kInstance)
        .Method("Append", &InstanceInvoker<&StringBuilder_Append>::Invoke, ByVal(s_StringBuilder),
                {{"value", ByVal(string)}}, kInstance)
        .Method("Append", &InstanceInvoker<&StringBuilder_AppendChar>::Invoke, ByVal(s_StringBuilder),
                {{"value", ByVal(c.charClass)}}, kInstance)
        .Method("Append", &InstanceInvoker<&StringBuilder_AppendObject>::Invoke, ByVal(s_StringBuilder),
                {{"value", ByVal(c.object)}}, kInstance)
        .Method("AppendFormat", &InstanceInvoker<&StringBuilder_AppendFormat>::Invoke, ByVal(s_StringBuilder),
                {{"format", ByVal(string)}, {"args", ByVal(objects)}}, kInstance)
        .Method("get_Length", &InstanceInvoker<&StringBuilder_get_Length>::Invoke, ByVal(c.int32), {}, kInstance)
        .Method("Clear", &InstanceInvoker<&StringBuilder_Clear>::Invoke, ByVal(c.voidClass), {}, kInstance)
        .Method("ToString", &InstanceInvoker<&StringBuilder_ToString>::Invoke, ByVal(string), {}, kVirtual)
        .Done();

    // The two ToString entries share a name and differ in parameters; only the one without
    // parameters is virtual.
    ClassBuilder(c.int32)
        .Method("ToString", &InstanceInvoker<&Int32_ToString>::Invoke, ByVal(string), {}, kVirtual)
        .Method("ToString", &InstanceInvoker<&Int32_ToStringFormat>::Invoke, ByVal(string), {{"format", ByVal(string)}},
                kInstance)
        .Method("Parse", &StaticInvoker<&Int32_Parse>::Invoke, ByVal(c.int32), {{"s", ByVal(string)}}, kStatic)
        .Method("TryParse", &StaticInvoker<&Int32_TryParse>::Invoke, ByVal(c.boolean),
                {{"s", ByVal(string)}, {"result", Out(c.int32)}}, kStatic)
        .Done();
    ClassBuilder(c.single)
        .Method("ToString", &InstanceInvoker<&Single_ToString>::Invoke, ByVal(string), {}, kVirtual)
        .Method("ToString", &InstanceInvoker<&Single_ToStringFormat>::Invoke, ByVal(string),
                {{"format", ByVal(string)}}, kInstance)
        .Method("Parse", &StaticInvoker<&Single_Parse>::Invoke, ByVal(c.single), {{"s", ByVal(string)}}, kStatic)
        .Done();
    ClassBuilder(c.doubleClass)
        .Method("ToString", &InstanceInvoker<&Double_ToString>::Invoke, ByVal(string), {}, kVirtual)
        .Method("Parse", &StaticInvoker<&Double_Parse>::Invoke, ByVal(c.doubleClass), {{"s", ByVal(string)}}, kStatic)
        .Done();
    ClassBuilder(c.boolean)
        .Method("ToString", &InstanceInvoker<&Boolean_ToString>::Invoke, ByVal(string), {}, kVirtual)
        .Done();
    // Enum derives into every enumeration: its virtual ToString must be in place before any
    // enumeration is defined, which the class library's order guarantees.
    ClassBuilder(c.enumClass)
        .Method("ToString", &InstanceInvoker<&Enum_ToString>::Invoke, ByVal(string), {}, kVirtual)
        .Method("Parse", &StaticInvoker<&Enum_Parse>::Invoke, ByVal(c.object),
                {{"enumType", ByVal(c.type)}, {"value", ByVal(string)}, {"ignoreCase", ByVal(c.boolean)}}, kStatic)
        .Method("GetValues", &StaticInvoker<&Enum_GetValues>::Invoke, ByVal(c.array), {{"enumType", ByVal(c.type)}},
                kStatic)
        .Done();

    // The size given here is that of the boxed object, header included, while ValueType receives
    // the size of the bare value. PointerFree holds because a Guid contains only numbers; a
    // reference member would break it.
    ClassBuilder guid(image, "System", "Guid", sizeof(Object) + sizeof(Guid));
    s_Guid = guid.GetClass();
    guid.ValueType(sizeof(Guid))
        .PointerFree()
        .Method("NewGuid", &StaticInvoker<&Guid_NewGuid>::Invoke, ByVal(s_Guid), {}, kStatic)
        .Method("Parse", &StaticInvoker<&Guid_Parse>::Invoke, ByVal(s_Guid), {{"input", ByVal(string)}}, kStatic)
        .Method("ToString", &InstanceInvoker<&Guid_ToString>::Invoke, ByVal(string), {}, kVirtual)
        .Method("Equals", &InstanceInvoker<&Guid_Equals>::Invoke, ByVal(c.boolean), {{"o", ByVal(c.object)}}, kVirtual)
        .Done();
}
} // namespace osk
