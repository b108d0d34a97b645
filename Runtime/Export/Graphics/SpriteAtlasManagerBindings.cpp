/*
 * Passes the manager the wrapper's instance ID, so no native atlas is resolved here.
 */
#include "Runtime/Export/Graphics/SpriteAtlasManagerBindings.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

void SpriteAtlasManager_Register(osk::Object* spriteAtlas)
{
    GetSpriteAtlasManager().Register(Scripting::GetInstanceIDFromScriptingWrapper(spriteAtlas));
}
