#pragma once
// The assertion handler of the application's own precondition checks. A failed check prints
//   *** Assertion failure in <function>, <source>:<line>
//   <condition text>
// on standard error and stops the process. Tests install a handler of their own, which returns,
// and the code after the check goes on as if it had passed.
typedef void (*NSAssertionHandlerFunction)(const char* condition, const char* function, const char* source, int line);

// Reports a failed check through the current handler.
void NSHandleFailedAssertion(const char* condition, const char* function, const char* source, int line);
// Null restores the default (print and abort). Returns the previous handler.
NSAssertionHandlerFunction NSSetAssertionHandler(NSAssertionHandlerFunction handler);

// Checks cond; on failure reports text with the calling function, the named source and line.
#define NS_ASSERT(cond, text, source, line) \
    do \
    { \
        if (!(cond)) \
            NSHandleFailedAssertion((text), __func__, (source), (line)); \
    } while (0)
