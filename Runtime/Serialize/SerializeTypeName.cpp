#include "Runtime/Serialize/SerializeTypeName.h"
#include <cstring>
#include "Runtime/Containers/CommonStringTable.h"

namespace
{
struct BasicTypeName
{
    const char* name;
    SerializedBasicType type;
    int size;
};
const BasicTypeName kBasicTypes[] = {
    {"bool", kSerializedBool, 1},           {"char", kSerializedChar, 1},
    {"SInt8", kSerializedSInt8, 1},         {"UInt8", kSerializedUInt8, 1},
    {"SInt16", kSerializedSInt16, 2},       {"UInt16", kSerializedUInt16, 2},
    {"int", kSerializedSInt32, 4},          {"SInt32", kSerializedSInt32, 4},
    {"unsigned int", kSerializedUInt32, 4}, {"UInt32", kSerializedUInt32, 4},
    {"SInt64", kSerializedSInt64, 8},       {"UInt64", kSerializedUInt64, 8},
    {"float", kSerializedFloat, 4},         {"double", kSerializedDouble, 8},
    {"Type*", kSerializedSInt32, 4}, // a class ID stored as a map key
};
} // namespace

SerializedBasicType SerializedBasicTypeFromName(const char* typeName)
{
    if (typeName == nullptr)
        return kSerializedNotBasic;
    for (const BasicTypeName& entry : kBasicTypes)
    {
        if (strcmp(entry.name, typeName) == 0)
            return entry.type;
    }
    return kSerializedNotBasic;
}

int SerializedBasicTypeSize(SerializedBasicType type)
{
    for (const BasicTypeName& entry : kBasicTypes)
    {
        if (entry.type == type)
            return entry.size;
    }
    return 0;
}

const char* CommonStringOrSelf(const char* text)
{
    const char* common = FindCommonString(text, strlen(text));
    return common != nullptr ? common : text;
}
