#pragma once
// An error handed back through an out parameter: a domain, a code and a readable description.
#include <string>
#include "Platform/Foundation/NSObject.h"

class NSString;

class NSError : public NSObject
{
public:
    NSError(std::string domain, long code, std::string description)
        : m_Domain(std::move(domain)), m_Code(code), m_Description(std::move(description))
    {
    }
    // A new autoreleased error.
    static NSError* errorWithDomain(const char* domain, long code, const char* description);

    const std::string& domain() const { return m_Domain; }
    long code() const { return m_Code; }
    const std::string& localizedDescription() const { return m_Description; }

private:
    std::string m_Domain;
    long m_Code;
    std::string m_Description;
};
