// System.Text.RegularExpressions.Regex over std::regex (ECMAScript grammar, matched on the
// UTF-8 text). Each Regex owns its compiled pattern outside the collector's heap and frees it in
// its finalizer.
// GCC 12 reports a false maybe-uninitialized inside <regex>'s own std::function members.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace osk
{
namespace
{
// Script strings are converted to UTF-8, handed to std::regex, and results converted back to
// script strings. Errors are split by phase: Compile reports a bad pattern as an argument error,
// while Guarded turns a failure during matching into an invalid operation. Instance methods reach
// the pattern compiled by the constructor through CompiledOf; the static IsMatch compiles one for
// the single call. Matching works on bytes, so a dot takes one byte and a two-byte letter needs
// two dots.
constexpr uint16_t kInstance = kMethodAttributePublic;
constexpr uint16_t kStatic = kMethodAttributePublic | kMethodAttributeStatic;
constexpr uint16_t kVirtual = kMethodAttributePublic | kMethodAttributeVirtual;

Class* s_Regex;

struct RegexObject : Object
{
    String* pattern;
    std::regex* compiled; // owned; freed by the finalizer
};
OSK_SCRIPT_CLASS(RegexObject);

// The caller owns the returned pointer: the constructor stores it in the object, and the static
// IsMatch holds it in a unique_ptr.
std::regex* Compile(String* pattern)
{
    if (pattern == nullptr)
        RaiseArgumentNullException("pattern");
    try
    {
        return new std::regex(ToUtf8(pattern), std::regex::ECMAScript);
    }
    catch (const std::regex_error& error)
    {
        RaiseArgumentException(("Invalid pattern '" + ToUtf8(pattern) + "': " + error.what()).c_str(), "pattern");
    }
}

// The pointer is null after the finalizer has run, so use at that point raises an error instead of
// reading freed memory.
const std::regex& CompiledOf(RegexObject* self)
{
    if (self->compiled == nullptr)
        RaiseInvalidOperationException("The regular expression was not constructed.");
    return *self->compiled;
}

std::string Input(String* input)
{
    if (input == nullptr)
        RaiseArgumentNullException("input");
    return ToUtf8(input);
}

// Matching can exhaust std::regex's own limits on pathological patterns; that is the script's
// error to see, not a crash.
template <class Work>
auto Guarded(Work work) -> decltype(work())
{
    try
    {
        return work();
    }
    catch (const std::regex_error& error)
    {
        RaiseInvalidOperationException(error.what());
    }
}

void Regex_Finalize(Object* object)
{
    RegexObject* self = static_cast<RegexObject*>(object);
    delete self->compiled;
    // Clearing the pointer makes a repeated run harmless, as deleting null does nothing.
    self->compiled = nullptr;
}

void Regex_ctor(RegexObject* self, String* pattern)
{
    // Compiled before the old pattern is deleted, so an invalid pattern raises and leaves the
    // object as it was. The delete covers a constructor called again on the same object.
    std::regex* compiled = Compile(pattern);
    delete self->compiled;
    self->compiled = compiled;
    StoreReference(&self->pattern, pattern);
}
bool Regex_IsMatch(RegexObject* self, String* input)
{
    const std::string text = Input(input);
    // A search and not a full match: the pattern b is found in abc. Anchors are needed to test the
    // whole text.
    return Guarded([&] { return std::regex_search(text, CompiledOf(self)); });
}
String* Regex_Replace(RegexObject* self, String* input, String* replacement)
{
    const std::string text = Input(input);
    if (replacement == nullptr)
        RaiseArgumentNullException("replacement");
    const std::string with = ToUtf8(replacement);
    // Replaces every occurrence, and the replacement may refer to groups: with pattern (a) and
    // replacement [$1], banana becomes b[a]n[a]n[a].
    return NewString(Guarded([&] { return std::regex_replace(text, CompiledOf(self), with); }));
}
String* Regex_Match(RegexObject* self, String* input)
{
    const std::string text = Input(input);
    // The match holds iterators into text, so text must be a named local that outlives it;
    // searching a temporary would leave them dangling.
    std::smatch match;
    // No match gives null, which scripts can tell apart from a match of empty text.
    if (!Guarded([&] { return std::regex_search(text, match, CompiledOf(self)); }))
        return nullptr;
    return NewString(match.str(0));
}
bool Regex_IsMatchStatic(String* input, String* pattern)
{
    std::unique_ptr<std::regex> compiled(Compile(pattern));
    const std::string text = Input(input);
    return Guarded([&] { return std::regex_search(text, *compiled); });
}
String* Regex_Escape(String* input)
{
    std::string out;
    for (char c : Input(input))
    {
        // Puts a backslash before each listed character, so a.b becomes a\.b. The characters
        // listed are all ASCII, so the bytes of longer UTF-8 sequences pass through unchanged.
        if (std::string_view("\\*+?|{}[]()^$.# \t\n").find(c) != std::string_view::npos)
            out.push_back('\\');
        out.push_back(c);
    }
    return NewString(out);
}
String* Regex_ToString(RegexObject* self)
{
    return self->pattern;
}
} // namespace

void DefineCorlibRegex(Image& image)
{
    const CorlibClasses& c = Corlib();
    Class* string = c.string;
    ClassBuilder regex(image, "System.Text.RegularExpressions", "Regex", sizeof(RegexObject));
    s_Regex = regex.GetClass();
    // Only the pattern string is declared as a field. The compiled expression lies outside the
    // collector's heap, so the finalizer is what releases it.
    regex.Field("pattern", ByVal(string), OffsetOf(&RegexObject::pattern), kFieldAttributePrivate)
        .Finalizer(&Regex_Finalize)
        .Method(".ctor", &InstanceInvoker<&Regex_ctor>::Invoke, ByVal(c.voidClass), {{"pattern", ByVal(string)}},
                kInstance)
        .Method("IsMatch", &InstanceInvoker<&Regex_IsMatch>::Invoke, ByVal(c.boolean), {{"input", ByVal(string)}},
                kInstance)
        .Method("Replace", &InstanceInvoker<&Regex_Replace>::Invoke, ByVal(string),
                {{"input", ByVal(string)}, {"replacement", ByVal(string)}}, kInstance)
        .Method("Match", &InstanceInvoker<&Regex_Match>::Invoke, ByVal(string), {{"input", ByVal(string)}}, kInstance)
        .Method("IsMatch", &StaticInvoker<&Regex_IsMatchStatic>::Invoke, ByVal(c.boolean),
                {{"input", ByVal(string)}, {"pattern", ByVal(string)}}, kStatic)
        .Method("Escape", &StaticInvoker<&Regex_Escape>::Invoke, ByVal(string), {{"str", ByVal(string)}}, kStatic)
        .Method("ToString", &InstanceInvoker<&Regex_ToString>::Invoke, ByVal(string), {}, kVirtual)
        .Done();
}
} // namespace osk
