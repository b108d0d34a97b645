#pragma once
// A shared, immutable dictionary of property-list values: the form in which the platform hands
// over payloads such as a remote notification's user info.
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSPropertyList.h"

class NSDictionary : public NSObject
{
public:
    // The entries of a dictionary value; any other kind of value gives an empty dictionary.
    explicit NSDictionary(const NSPropertyListValue& contents);

    // A value of kind dictionary.
    const NSPropertyListValue& contents() const { return m_Contents; }

protected:
    ~NSDictionary() override;

private:
    NSPropertyListValue m_Contents;
};
