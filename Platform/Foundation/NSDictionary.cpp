#include "Platform/Foundation/NSDictionary.h"

NSDictionary::NSDictionary(const NSPropertyListValue& contents)
{
    if (contents.kind == NSPropertyListValue::kDictionary)
        m_Contents = contents;
    else
        m_Contents.kind = NSPropertyListValue::kDictionary;
}

NSDictionary::~NSDictionary() = default;
