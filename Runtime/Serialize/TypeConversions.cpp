#include "Runtime/Serialize/TypeConversions.h"
#include <cfloat>
#include <cstring>
#include <type_traits>
#include "Runtime/Threads/Mutex.h"

namespace
{
struct Conversion
{
    const char* storedType;
    const char* expectedType;
    SafeBinaryRead::ConversionFunction routine;
};

struct StandardForm
{
    SafeBinaryRead::ConversionFunction routine;
    PlainConversion plain;
};

// The value as read (host byte order) into the field: the one definition both the routine and
// its plain form use, so that a reader taking either reads the same.
template <class From, class To>
void ConvertPlain(const void* stored, void* data)
{
    From value;
    memcpy(&value, stored, sizeof(From));
    To result;
    if constexpr (std::is_same_v<To, bool>)
        result = value != 0;
    else if constexpr (std::is_same_v<From, double> && std::is_same_v<To, float>)
    {
        // Out-of-range values become infinities rather than undefined narrowing.
        if (value > static_cast<double>(FLT_MAX))
            result = __builtin_inff();
        else if (value < -static_cast<double>(FLT_MAX))
            result = -__builtin_inff();
        else
            result = static_cast<float>(value);
    }
    else
        result = static_cast<To>(value);
    memcpy(data, &result, sizeof(To));
}

template <class From, class To>
bool ConvertValue(void* data, SafeBinaryRead& reader)
{
    From value{};
    if (!reader.ReadStoredValue(&value, sizeof(From)))
        return false;
    ConvertPlain<From, To>(&value, data);
    return true;
}

struct Registry
{
    Mutex mutex;
    dynamic_array<Conversion> conversions{kMemSerialization};
    // Every standard routine with its plain form, kept when a pair's routine is replaced (the
    // routine may come back, or serve another pair).
    dynamic_array<StandardForm> standardForms{kMemSerialization};

    template <class From, class To>
    void Add(const char* storedType, const char* expectedType)
    {
        const SafeBinaryRead::ConversionFunction routine = &ConvertValue<From, To>;
        Set(storedType, expectedType, routine);
        for (const StandardForm& form : standardForms)
        {
            if (form.routine == routine)
                return;
        }
        standardForms.push_back(StandardForm{routine, PlainConversion{&ConvertPlain<From, To>, sizeof(From)}});
    }

    // Adds or replaces; the caller holds the mutex.
    void Set(const char* storedType, const char* expectedType, SafeBinaryRead::ConversionFunction routine)
    {
        for (Conversion& conversion : conversions)
        {
            if (strcmp(conversion.storedType, storedType) == 0 && strcmp(conversion.expectedType, expectedType) == 0)
            {
                conversion.routine = routine;
                return;
            }
        }
        conversions.push_back(Conversion{storedType, expectedType, routine});
    }

    template <class From>
    void AddIntegerTargets(const char* storedType)
    {
        Add<From, uint64_t>(storedType, "UInt64");
        Add<From, int64_t>(storedType, "SInt64");
        Add<From, int32_t>(storedType, "int");
        Add<From, uint32_t>(storedType, "unsigned int");
        Add<From, uint16_t>(storedType, "UInt16");
        Add<From, int16_t>(storedType, "SInt16");
        Add<From, uint8_t>(storedType, "UInt8");
        Add<From, int8_t>(storedType, "SInt8");
        Add<From, bool>(storedType, "bool");
    }

    void AddStandard()
    {
        Add<float, double>("float", "double");
        Add<double, float>("double", "float");
        Add<int32_t, float>("int", "float");
        AddIntegerTargets<uint64_t>("UInt64");
        AddIntegerTargets<int64_t>("SInt64");
        AddIntegerTargets<int32_t>("int");
        AddIntegerTargets<uint32_t>("unsigned int");
        AddIntegerTargets<uint16_t>("UInt16");
        AddIntegerTargets<int16_t>("SInt16");
        AddIntegerTargets<uint8_t>("UInt8");
        AddIntegerTargets<int8_t>("SInt8");
        AddIntegerTargets<uint8_t>("bool");
        // A class ID stored as "Type*" and held as an integer, and back.
        AddIntegerTargets<int32_t>("Type*");
        Add<int32_t, int32_t>("int", "Type*");
        Add<int16_t, int32_t>("SInt16", "Type*");
        Add<uint16_t, int32_t>("UInt16", "Type*");
        Add<uint32_t, int32_t>("unsigned int", "Type*");
    }
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}
} // namespace

void RegisterTypeConversion(const char* storedType, const char* expectedType,
                            SafeBinaryRead::ConversionFunction routine)
{
    Registry& registry = GetRegistry();
    Mutex::AutoLock lock(registry.mutex);
    registry.Set(storedType, expectedType, routine);
}

SafeBinaryRead::ConversionFunction FindTypeConversion(const char* storedType, const char* expectedType)
{
    // Written only during start-up registration; read without the lock afterwards.
    const Registry& registry = GetRegistry();
    for (const Conversion& conversion : registry.conversions)
    {
        if (strcmp(conversion.storedType, storedType) == 0 && strcmp(conversion.expectedType, expectedType) == 0)
            return conversion.routine;
    }
    return nullptr;
}

bool FindPlainConversion(SafeBinaryRead::ConversionFunction routine, PlainConversion& plain)
{
    // Written only during start-up registration, like the pairs.
    const Registry& registry = GetRegistry();
    if (routine == nullptr)
        return false;
    for (const StandardForm& form : registry.standardForms)
    {
        if (form.routine == routine)
        {
            plain = form.plain;
            return true;
        }
    }
    return false;
}

void RegisterStandardTypeConversions()
{
    Registry& registry = GetRegistry();
    Mutex::AutoLock lock(registry.mutex);
    registry.AddStandard();
}

void ClearTypeConversions()
{
    Registry& registry = GetRegistry();
    Mutex::AutoLock lock(registry.mutex);
    registry.conversions.clear_dealloc();
    registry.standardForms.clear_dealloc();
}
