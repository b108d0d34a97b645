/*
 * Answers each query with zeros whatever the position; both result pointers must be valid.
 */
#include "Runtime/Export/DisplayBindings.h"

int32_t Display_RelativeMouseAtImpl(int32_t, int32_t, int32_t* resultX, int32_t* resultY)
{
    *resultX = 0;
    *resultY = 0;
    return 0;
}
