/*
 * Compares two byte ranges, testing the integers before the path string.
 */
#include "Runtime/Streaming/StreamedResource.h"

bool StreamedResource::operator==(const StreamedResource& other) const
{
    return m_Offset == other.m_Offset && m_Size == other.m_Size && m_Source == other.m_Source;
}
