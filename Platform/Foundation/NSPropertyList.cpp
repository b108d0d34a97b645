#include "Platform/Foundation/NSPropertyList.h"
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

NSPropertyListValue NSPropertyListValue::Bool(bool value)
{
    NSPropertyListValue result;
    result.kind = kBool;
    result.integer = value ? 1 : 0;
    return result;
}

NSPropertyListValue NSPropertyListValue::Integer(int64_t value)
{
    NSPropertyListValue result;
    result.kind = kInteger;
    result.integer = value;
    return result;
}

NSPropertyListValue NSPropertyListValue::Float(float value)
{
    NSPropertyListValue result;
    result.kind = kFloat;
    result.real = value;
    return result;
}

NSPropertyListValue NSPropertyListValue::Double(double value)
{
    NSPropertyListValue result;
    result.kind = kDouble;
    result.real = value;
    return result;
}

NSPropertyListValue NSPropertyListValue::String(const std::string& value)
{
    NSPropertyListValue result;
    result.kind = kString;
    result.string = value;
    return result;
}

const char* NSPropertyListValue::objCType() const
{
    switch (kind)
    {
        case kBool: return "c";
        case kInteger: return "q";
        case kFloat: return "f";
        case kDouble: return "d";
        default: return nullptr;
    }
}

const NSPropertyListValue* NSPropertyListValue::Find(const char* key) const
{
    if (kind != kDictionary || key == nullptr)
        return nullptr;
    for (size_t i = dictionary.size(); i-- > 0;)
    {
        if (dictionary[i].first == key)
            return &dictionary[i].second;
    }
    return nullptr;
}

void NSPropertyListValue::Set(const std::string& key, const NSPropertyListValue& value)
{
    if (kind != kDictionary)
    {
        *this = NSPropertyListValue();
        kind = kDictionary;
    }
    for (auto& entry : dictionary)
    {
        if (entry.first == key)
        {
            entry.second = value;
            return;
        }
    }
    dictionary.emplace_back(key, value);
}

bool NSPropertyListValue::operator==(const NSPropertyListValue& other) const
{
    return kind == other.kind && integer == other.integer && real == other.real && string == other.string &&
           array == other.array && dictionary == other.dictionary;
}

namespace
{
bool Convert(const rapidjson::Value& json, NSPropertyListValue& out, int depth, std::string& error)
{
    if (depth > kPropertyListMaxDepth)
    {
        error = "nested deeper than " + std::to_string(kPropertyListMaxDepth) + " levels";
        return false;
    }
    out = NSPropertyListValue();
    if (json.IsBool())
        out = NSPropertyListValue::Bool(json.GetBool());
    else if (json.IsInt64())
        out = NSPropertyListValue::Integer(json.GetInt64());
    else if (json.IsUint64())
    {
        error = "an integer does not fit 64 bits";
        return false;
    }
    else if (json.IsNumber())
        out = NSPropertyListValue::Double(json.GetDouble());
    else if (json.IsString())
        out = NSPropertyListValue::String(std::string(json.GetString(), json.GetStringLength()));
    else if (json.IsArray())
    {
        out.kind = NSPropertyListValue::kArray;
        out.array.resize(json.Size());
        for (rapidjson::SizeType i = 0; i < json.Size(); ++i)
        {
            if (!Convert(json[i], out.array[i], depth + 1, error))
                return false;
        }
    }
    else if (json.IsObject())
    {
        out.kind = NSPropertyListValue::kDictionary;
        out.dictionary.reserve(json.MemberCount());
        for (auto member = json.MemberBegin(); member != json.MemberEnd(); ++member)
        {
            out.dictionary.emplace_back(std::string(member->name.GetString(), member->name.GetStringLength()),
                                        NSPropertyListValue());
            if (!Convert(member->value, out.dictionary.back().second, depth + 1, error))
                return false;
        }
    }
    else
    {
        error = "null is not a property-list value";
        return false;
    }
    return true;
}
} // namespace

bool NSPropertyListFromJSON(const char* text, size_t length, NSPropertyListValue& out, std::string& error)
{
    out = NSPropertyListValue();
    rapidjson::Document document;
    // Iterative parsing: the nesting of an outside file cannot exhaust the stack.
    document
        .Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag>(
            text, length);
    if (document.HasParseError())
    {
        error = std::string("not a JSON document (") + rapidjson::GetParseError_En(document.GetParseError()) +
                " at offset " + std::to_string(document.GetErrorOffset()) + ")";
        return false;
    }
    // Conversion recurses, but no deeper than the depth limit.
    if (!Convert(document, out, 0, error))
    {
        out = NSPropertyListValue();
        return false;
    }
    return true;
}

bool NSPropertyListReadFile(const char* path, NSPropertyListValue& out, std::string& error, bool* missing)
{
    out = NSPropertyListValue();
    if (missing != nullptr)
        *missing = false;
    if (path == nullptr)
    {
        error = "no path";
        return false;
    }
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        if (missing != nullptr)
            *missing = errno == ENOENT;
        error = std::string("cannot be opened (") + strerror(errno) + ")";
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        error = "is not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > kPropertyListMaxFileSize)
    {
        close(fd);
        error = "is larger than " + std::to_string(kPropertyListMaxFileSize) + " bytes";
        return false;
    }
    std::string content(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < content.size())
    {
        const ssize_t got = read(fd, content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    if (done != content.size())
    {
        error = "could not be read whole";
        return false;
    }
    return NSPropertyListFromJSON(content.data(), content.size(), out, error);
}
