// Refused: a C++ virtual function (the runtime's slot table dispatches script methods).
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace bad
{
struct Walker : osk::Object
{
    OSK_CLASS(osk::Object);
    virtual void Walk() {}
};

OSK_DEFINE_CLASS(Walker, "Bad.dll", "Bad")
{
}
} // namespace bad
