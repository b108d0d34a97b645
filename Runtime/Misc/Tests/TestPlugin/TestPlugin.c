// A native plug-in for the plug-in loader's tests: it counts its calls so the tests can see that
// the loaded code, not a copy in the test program, ran.
#include <stdint.h>

static int32_t s_Calls = 0;

__attribute__((visibility("default"))) int32_t TestPluginAdd(int32_t a, int32_t b)
{
    ++s_Calls;
    return a + b;
}

__attribute__((visibility("default"))) int32_t TestPluginCallCount(void)
{
    return s_Calls;
}
