#pragma once
// The shape module's animated properties by name ("ShapeModule.radius.value", ...): what the
// particle system's property binding reads and writes. The switch ("ShapeModule.enabled") is
// bound with every module's switch and is not listed here.
class ShapeModule;

namespace shape_properties
{
int Count();
const char* Name(int index);
bool IsBool(int index);
float Get(const ShapeModule& shape, int index);
// The value written, then the module kept in its ranges.
void Set(ShapeModule& shape, int index, float value);
} // namespace shape_properties
