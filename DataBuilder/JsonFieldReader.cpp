/*
 * Checks one field of a JSON object at a time and hands its value out only after it has passed.
 * Refusals go through Fail, which writes the caller's error string and returns false, so checks
 * can be chained with || and stop at the first problem. The lookups need a value that is an
 * object, so Object has to be asked first where that is not yet known.
 */
#include "DataBuilder/JsonFieldReader.h"
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
// Six significant digits at most: 0.001 stays 0.001, while 1234567 shows as 1.23457e+06.
std::string ShownNumber(double value)
{
    char text[32];
    snprintf(text, sizeof(text), "%g", value);
    return text;
}
} // namespace

bool JsonFieldReader::Fail(const std::string& field, const std::string& reason)
{
    // An empty path means the description's top, so the message then names the file alone. The
    // error is replaced here and is not cleared by a later success.
    m_Error = field.empty() ? "'" + m_Shown + "' " + reason : "'" + m_Shown + "': \"" + field + "\" " + reason;
    return false;
}

bool JsonFieldReader::OnlyKnown(const rapidjson::Value& object, const std::string& at,
                                std::initializer_list<const char*> names)
{
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member)
    {
        // Built with its length, so a name holding a null character is compared whole and not cut
        // to an allowed one.
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        bool known = false;
        for (const char* allowed : names)
            known = known || name == allowed;
        if (!known)
            return Fail(Join(at, name), "is not a field of this description");
    }
    return true;
}

bool JsonFieldReader::Number(const rapidjson::Value& object, const std::string& at, const char* name, bool required,
                             double low, double high, double& out)
{
    const auto member = object.FindMember(name);
    // An absent optional field succeeds without touching out, so the caller sets the default there
    // beforehand. The other readers below do the same, except Array.
    if (member == object.MemberEnd())
        return required ? Fail(Join(at, name), "is missing") : true;
    if (!member->value.IsNumber())
        return Fail(Join(at, name), "is not a number");
    const double value = member->value.GetDouble();
    // Finiteness has its own test because NaN is neither below low nor above high and would pass
    // both comparisons. The limits themselves are accepted.
    if (!std::isfinite(value) || value < low || value > high)
        return Fail(Join(at, name),
                    "is " + ShownNumber(value) + ", outside " + ShownNumber(low) + " to " + ShownNumber(high));
    out = value;
    return true;
}

bool JsonFieldReader::Integer(const rapidjson::Value& object, const std::string& at, const char* name, bool required,
                              int low, int high, int& out)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        return required ? Fail(Join(at, name), "is missing") : true;
    // A number written as 3.0 is held as a double and is refused here.
    if (!member->value.IsInt64())
        return Fail(Join(at, name), "is not a whole number");
    // Compared at 64 bits before narrowing, so 5000000000 is reported as out of range and does not
    // wrap into an int that might fit.
    const int64_t value = member->value.GetInt64();
    if (value < low || value > high)
        return Fail(Join(at, name),
                    "is " + std::to_string(value) + ", outside " + std::to_string(low) + " to " + std::to_string(high));
    out = static_cast<int>(value);
    return true;
}

bool JsonFieldReader::Bool(const rapidjson::Value& object, const std::string& at, const char* name, bool required,
                           bool& out)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        return required ? Fail(Join(at, name), "is missing") : true;
    if (!member->value.IsBool())
        return Fail(Join(at, name), "is not true or false");
    out = member->value.GetBool();
    return true;
}

bool JsonFieldReader::String(const rapidjson::Value& object, const std::string& at, const char* name, bool required,
                             std::string& out)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        return required ? Fail(Join(at, name), "is missing") : true;
    if (!member->value.IsString())
        return Fail(Join(at, name), "is not a string");
    out.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

bool JsonFieldReader::Choice(const rapidjson::Value& object, const std::string& at, const char* name, bool required,
                             std::initializer_list<const char*> names, const char* what, int& out)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        return required ? Fail(Join(at, name), "is missing") : true;
    if (!member->value.IsString())
        return Fail(Join(at, name), "is not a string");
    // The match is exact, including case. The names passed over are gathered as the loop goes, so
    // when none matches the message can list them all.
    const std::string value(member->value.GetString(), member->value.GetStringLength());
    std::string known;
    int index = 0;
    for (const char* allowed : names)
    {
        if (value == allowed)
        {
            // The index follows the order of the list, so callers that cast it to an enum depend
            // on that order: for {"a", "b"}, "b" gives 1.
            out = index;
            return true;
        }
        known += (index == 0 ? "" : ", ") + std::string(allowed);
        ++index;
    }
    return Fail(Join(at, name), "names an unknown " + std::string(what) + " \"" + value + "\" (" + known + ")");
}

bool JsonFieldReader::Array(const rapidjson::Value& object, const std::string& at, const char* name, bool required,
                            size_t most, const rapidjson::Value*& out)
{
    // Cleared first, so an absent optional array and a refused one both leave null, whatever the
    // caller had there.
    out = nullptr;
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        return required ? Fail(Join(at, name), "is missing") : true;
    if (!member->value.IsArray())
        return Fail(Join(at, name), "is not an array");
    // An empty array is refused even when the field is optional; leaving the field out is the way
    // to give none.
    if (member->value.Empty() || member->value.Size() > most)
        return Fail(Join(at, name), "holds " + std::to_string(member->value.Size()) + " elements (1 to " +
                                        std::to_string(most) + " are taken)");
    // Points into the document, so it holds only while the document lives and is not changed.
    out = &member->value;
    return true;
}

bool JsonFieldReader::Object(const rapidjson::Value& value, const std::string& at)
{
    return value.IsObject() ? true : Fail(at, "is not an object");
}
