// Refused: a misspelt message, which the engine would never call.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace bad
{
struct Walker : osk::Object
{
    OSK_CLASS(osk::Object);
    void Updte();
};

void Walker::Updte() {}

OSK_DEFINE_CLASS(Walker, "Bad.dll", "Bad")
{
    OSK_MESSAGE(Updte);
}
} // namespace bad
