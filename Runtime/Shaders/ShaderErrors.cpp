/*
 * Collects shader errors in a sorted set, where the ordering in Less also decides which records
 * count as duplicates. AddError fills a record and lets the set's insertion report whether it was
 * new.
 */
#include "Runtime/Shaders/ShaderErrors.h"
#include <cstring>

bool ShaderErrors::Less::operator()(const Record& a, const Record& b) const
{
    // False sorts before true, so errors come ahead of warnings.
    if (a.warning != b.warning)
        return a.warning < b.warning;
    if (const int file = std::strcmp(a.file.c_str(), b.file.c_str()))
        return file < 0;
    if (a.platform != b.platform)
        return a.platform < b.platform;
    if (a.line != b.line)
        return a.line < b.line;
    return std::strcmp(a.message.c_str(), b.message.c_str()) < 0;
}

bool ShaderErrors::AddError(const char* message, int32_t platform, bool warning)
{
    Record record;
    record.message = message != nullptr ? message : "";
    record.platform = platform;
    record.warning = warning;
    return m_Errors.insert(record).second;
}

void HandleShaderErrors()
{
    // No shader is compiled or prepared in this build: no error waits to be reported.
}
