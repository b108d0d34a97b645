#pragma once
// In debug builds (what the tests run) every operation first checks that the context the layer
// was set up with is current on the calling thread: a GL call from another thread goes to
// whatever that thread has current, or nowhere.
#if defined(NDEBUG)
#define GLES_CHECK_CONTEXT(operation) ((void)0)
#else
#define GLES_CHECK_CONTEXT(operation) CheckContextCurrent(operation)
#endif

