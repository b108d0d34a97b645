#pragma once
// Property lists: the values of information dictionaries, settings panes and user defaults.
// On this platform a property-list file is a JSON document, so a person can read and edit it:
// true/false are booleans, numbers without a fraction or exponent are integers, other numbers
// are doubles, and strings, arrays and objects (dictionaries, in file order) map one to one.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct NSPropertyListValue
{
    enum Kind
    {
        kNone,
        kBool,
        kInteger,
        kFloat,
        kDouble,
        kString,
        kArray,
        kDictionary,
    };

    Kind kind = kNone;
    int64_t integer = 0; // booleans (0 or 1) and integers
    double real = 0.0;   // floats (held at float precision) and doubles
    std::string string;
    std::vector<NSPropertyListValue> array;
    std::vector<std::pair<std::string, NSPropertyListValue>> dictionary;

    // Out of line: the members hold collections of this type, which is complete only there.
    NSPropertyListValue();
    NSPropertyListValue(const NSPropertyListValue& other);
    NSPropertyListValue(NSPropertyListValue&& other) noexcept;
    NSPropertyListValue& operator=(const NSPropertyListValue& other);
    NSPropertyListValue& operator=(NSPropertyListValue&& other) noexcept;
    ~NSPropertyListValue();

    static NSPropertyListValue Bool(bool value);
    static NSPropertyListValue Integer(int64_t value);
    static NSPropertyListValue Float(float value);
    static NSPropertyListValue Double(double value);
    static NSPropertyListValue String(const std::string& value);

    bool IsNumber() const { return kind == kBool || kind == kInteger || kind == kFloat || kind == kDouble; }
    // The platform number's type code: "c" boolean, "q" integer, "f" float, "d" double; null for
    // values that are not numbers.
    const char* objCType() const;
    // The dictionary's value for key (the last one when a file repeats it); null when this is
    // not a dictionary or has no such key.
    const NSPropertyListValue* Find(const char* key) const;
    // Sets or replaces key in a dictionary (a value of another kind becomes an empty dictionary).
    void Set(const std::string& key, const NSPropertyListValue& value);

    bool operator==(const NSPropertyListValue& other) const;
};

// Deepest nesting of arrays and dictionaries a file may have; deeper files are refused.
constexpr int kPropertyListMaxDepth = 64;
// Largest property-list file read; larger files are refused.
constexpr size_t kPropertyListMaxFileSize = 16u << 20;

// Parses a JSON document. False, with the reason in error, when the text is not JSON (also when
// truncated), nests too deep, or holds an integer that does not fit 64 bits or a number beyond
// the range of doubles.
bool NSPropertyListFromJSON(const char* text, size_t length, NSPropertyListValue& out, std::string& error);
// Parses an XML property list (the form of provisioning profiles): a "plist" element holding one
// of dict (key / value pairs), array, string, integer, real, true, false, date (kept as a string)
// and data (kept as its base-64 string). False, with the reason in error, for anything else,
// text cut short, or nesting deeper than kPropertyListMaxDepth.
bool NSPropertyListFromXML(const char* text, size_t length, NSPropertyListValue& out, std::string& error);
// Reads and parses a file. False, with the reason in error, when it cannot be read whole or is
// larger than kPropertyListMaxFileSize; missing is set when the file does not exist.
bool NSPropertyListReadFile(const char* path, NSPropertyListValue& out, std::string& error, bool* missing = nullptr);
