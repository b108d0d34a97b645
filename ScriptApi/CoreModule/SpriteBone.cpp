/*
 * Declares SpriteBone to the script runtime as a serializable struct of the core module, with its
 * five fields and no methods.
 */
#include "ScriptApi/CoreModule/SpriteBone.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine::Experimental::T2D
{
OSK_DEFINE_CLASS(SpriteBone, kCoreModuleImageName, "TevraEngine.Experimental.T2D")
{
    d.Serializable();
    OSK_FIELD(m_Name);
    OSK_FIELD(m_Position);
    OSK_FIELD(m_Rotation);
    OSK_FIELD(m_Length);
    OSK_FIELD(m_ParentId);
}
} // namespace TevraEngine::Experimental::T2D
