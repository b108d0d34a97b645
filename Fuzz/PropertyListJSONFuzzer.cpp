// Property lists and user-defaults files in their JSON form: any bytes are refused or read,
// never overrun or recursed on without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Platform/Foundation/NSPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NSPropertyListValue value;
    std::string error;
    NSPropertyListFromJSON(reinterpret_cast<const char*>(data), size, value, error);
    return 0;
}
