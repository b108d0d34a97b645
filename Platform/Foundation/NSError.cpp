#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSAutoreleasePool.h"

NSError* NSError::errorWithDomain(const char* domain, long code, const char* description)
{
    return NSAutorelease(new NSError(domain != nullptr ? domain : "", code, description != nullptr ? description : ""));
}
