// Refused: a reference field held as a plain pointer, whose stores would skip the write barrier.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace bad
{
struct Walker : osk::Object
{
    OSK_CLASS(osk::Object);
    Walker* leader;
};

OSK_DEFINE_CLASS(Walker, "Bad.dll", "Bad")
{
    OSK_FIELD(leader);
}
} // namespace bad
