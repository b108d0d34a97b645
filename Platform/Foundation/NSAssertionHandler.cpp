#include "Platform/Foundation/NSAssertionHandler.h"
#include <cstdio>
#include <cstdlib>

namespace
{
void DefaultHandler(const char* condition, const char* function, const char* source, int line)
{
    fprintf(stderr, "*** Assertion failure in %s, %s:%d\n%s\n", function, source, line, condition);
    fflush(stderr);
    abort();
}

NSAssertionHandlerFunction s_Handler = &DefaultHandler;
} // namespace

void NSHandleFailedAssertion(const char* condition, const char* function, const char* source, int line)
{
    s_Handler(condition != nullptr ? condition : "", function != nullptr ? function : "",
              source != nullptr ? source : "", line);
}

NSAssertionHandlerFunction NSSetAssertionHandler(NSAssertionHandlerFunction handler)
{
    NSAssertionHandlerFunction previous = s_Handler;
    s_Handler = handler != nullptr ? handler : &DefaultHandler;
    return previous;
}
