#pragma once
// Reading the fields of a JSON description (rapidjson) for DataBuilder's content: each field is
// named in a refusal by its path from the description's top ("layers[2].wave"), with the file,
// and fields the reader was not asked for are refused.
//
//   JsonFieldReader read("Content/Audio/click.json", error);
//   if (!read.OnlyKnown(document, "", {"rate", "length"}) ||
//       !read.Number(document, "", "length", true, 0.001, 60.0, length)) ...   // error says why
#include <cstddef>
#include <initializer_list>
#include <string>
#include "Platform/Foundation/RapidJson.h"

class JsonFieldReader
{
public:
    JsonFieldReader(const std::string& shown, std::string& error) : m_Shown(shown), m_Error(error) {}

    // Sets the error ("'<file>': \"<field>\" <reason>") and answers false.
    bool Fail(const std::string& field, const std::string& reason);
    // Refuses any field of the object outside the names given.
    bool OnlyKnown(const rapidjson::Value& object, const std::string& at, std::initializer_list<const char*> names);
    // A number within [low, high]; absent: the default when optional, else refused.
    bool Number(const rapidjson::Value& object, const std::string& at, const char* name, bool required, double low,
                double high, double& out);
    bool Integer(const rapidjson::Value& object, const std::string& at, const char* name, bool required, int low,
                 int high, int& out);
    bool Bool(const rapidjson::Value& object, const std::string& at, const char* name, bool required, bool& out);
    bool String(const rapidjson::Value& object, const std::string& at, const char* name, bool required,
                std::string& out);
    // One of the names given, as its index.
    bool Choice(const rapidjson::Value& object, const std::string& at, const char* name, bool required,
                std::initializer_list<const char*> names, const char* what, int& out);
    // A non-empty array of at most `most` elements; absent is allowed when optional (null out).
    bool Array(const rapidjson::Value& object, const std::string& at, const char* name, bool required, size_t most,
               const rapidjson::Value*& out);
    bool Object(const rapidjson::Value& value, const std::string& at);

    static std::string Join(const std::string& at, const std::string& name)
    {
        return at.empty() ? name : at + "." + name;
    }
    static std::string Element(const std::string& at, const char* name, size_t i)
    {
        return Join(at, name) + "[" + std::to_string(i) + "]";
    }

private:
    const std::string& m_Shown;
    std::string& m_Error;
};
