#include "Platform/Foundation/NSPropertyList.h"
#include "Platform/Foundation/RapidJson.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

NSPropertyListValue::NSPropertyListValue() = default;
NSPropertyListValue::NSPropertyListValue(const NSPropertyListValue& other) = default;
NSPropertyListValue::NSPropertyListValue(NSPropertyListValue&& other) noexcept = default;
NSPropertyListValue& NSPropertyListValue::operator=(const NSPropertyListValue& other) = default;
NSPropertyListValue& NSPropertyListValue::operator=(NSPropertyListValue&& other) noexcept = default;
NSPropertyListValue::~NSPropertyListValue() = default;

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
// Builds the value from the reader's events. Numbers arrive as their text and are converted
// here, exactly and with range checks; nesting deeper than the limit stops the reader.
struct PropertyListBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PropertyListBuilder>
{
    NSPropertyListValue root;
    std::vector<NSPropertyListValue*> open; // the collections being filled, innermost last
    std::string key;
    std::string error;

    NSPropertyListValue* Place()
    {
        if (open.empty())
            return &root;
        NSPropertyListValue* parent = open.back();
        if (parent->kind == NSPropertyListValue::kArray)
        {
            parent->array.emplace_back();
            return &parent->array.back();
        }
        parent->dictionary.emplace_back(key, NSPropertyListValue());
        return &parent->dictionary.back().second;
    }

    bool Put(const NSPropertyListValue& value)
    {
        *Place() = value;
        return true;
    }

    bool Null()
    {
        error = "null is not a property-list value";
        return false;
    }
    bool Bool(bool value) { return Put(NSPropertyListValue::Bool(value)); }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return Put(NSPropertyListValue::String(std::string(text, length)));
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        // The reader hands over a terminated copy of the number's text.
        const std::string number(text, length);
        char* end = nullptr;
        errno = 0;
        if (number.find_first_of(".eE") == std::string::npos)
        {
            const long long value = strtoll(number.c_str(), &end, 10);
            if (errno == ERANGE || end == number.c_str() || *end != '\0')
            {
                error = "an integer does not fit 64 bits";
                return false;
            }
            return Put(NSPropertyListValue::Integer(value));
        }
        const double value = strtod(number.c_str(), &end);
        if ((errno == ERANGE && std::isinf(value)) || end == number.c_str() || *end != '\0')
        {
            error = "a number is out of range";
            return false;
        }
        return Put(NSPropertyListValue::Double(value));
    }
    bool Open(NSPropertyListValue::Kind kind)
    {
        if (static_cast<int>(open.size()) >= kPropertyListMaxDepth)
        {
            error = "nested deeper than " + std::to_string(kPropertyListMaxDepth) + " levels";
            return false;
        }
        NSPropertyListValue* value = Place();
        value->kind = kind;
        open.push_back(value);
        return true;
    }
    bool StartObject() { return Open(NSPropertyListValue::kDictionary); }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        key.assign(text, length);
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        open.pop_back();
        return true;
    }
    bool StartArray() { return Open(NSPropertyListValue::kArray); }
    bool EndArray(rapidjson::SizeType)
    {
        open.pop_back();
        return true;
    }
};
} // namespace

bool NSPropertyListFromJSON(const char* text, size_t length, NSPropertyListValue& out, std::string& error)
{
    out = NSPropertyListValue();
    error.clear();
    if (text == nullptr)
    {
        error = "no text";
        return false;
    }
    PropertyListBuilder builder;
    rapidjson::MemoryStream stream(text, length);
    rapidjson::Reader reader;
    // Iterative parsing: the nesting of an outside file cannot exhaust the stack.
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(stream, builder);
    if (result.IsError())
    {
        error = !builder.error.empty()
                    ? builder.error
                    : std::string("not a JSON document (") + rapidjson::GetParseError_En(result.Code()) +
                          " at offset " + std::to_string(result.Offset()) + ")";
        return false;
    }
    out = std::move(builder.root);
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
