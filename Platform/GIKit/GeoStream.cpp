/*
 * Builds line reading on the host's Read, one character at a time, keeping the newline and leaving
 * the stream just after it.
 */
#include "Platform/GIKit/GeoStream.h"

namespace Geo
{
size_t IGeoInputStream::ReadText(char* destination, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return 0;
    size_t count = 0;
    // One place stays free for the terminator, so a long line arrives in pieces: with capacity 4,
    // "abcd" and its newline come back as "abc", then "d" with the newline.
    while (count + 1 < capacity)
    {
        char c = 0;
        if (Read(&c, 1, 1) != 1)
            break;
        destination[count++] = c;
        if (c == '\n')
            break;
    }
    destination[count] = '\0';
    return count;
}
} // namespace Geo
