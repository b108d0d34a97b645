// A camera's stored form from arbitrary bytes, read into a fresh camera (mode byte as the stored
// form helper reads it: the camera's own tree in either byte order, a stored tree from the
// input, or the plain reader), repaired as a loaded camera is, then its projection, validity,
// rendering path and conversions exercised. Nothing may crash or hang, and a repaired camera's
// clip planes must keep their limits. With TEVRA_FUZZ_SEED_DIR set, start-up writes a seed of a
// run-time camera and of an orthographic one (mode bit 0 reads them in the other byte order).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

namespace
{
TypeTree* s_Tree = nullptr;

Camera* NewCamera()
{
    Camera* camera = NewObjectUnregistered<Camera>(kMemCamera);
    Object::AllocateInstanceIDAndRegister(camera);
    camera->Reset();
    return camera;
}

void WriteSeed(const char* folder, const char* name, bool orthographic)
{
    Camera* camera = NewCamera();
    camera->SetOrthographic(orthographic);
    camera->SetOrthographicSize(12.0f);
    BinaryWrite writer;
    camera->VirtualTransfer(writer);
    FuzzWriteStoredFormSeed(folder, name, 0, writer);
    DestroySingleObject(camera);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    Camera* camera = NewCamera();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    camera->VirtualTransfer(generate);
    DestroySingleObject(camera);
    if (const char* seeds = std::getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeed(seeds, "perspective", false);
        WriteSeed(seeds, "orthographic", true);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0]);
    Camera* camera = NewCamera();
    FuzzReadStoredForm(*camera, *s_Tree, data, size, options);
    // The stored owner's reference means nothing here.
    camera->SetGameObjectInternal(nullptr);
    camera->CheckConsistency();
    if (!camera->GetOrthographic() && !(camera->GetNear() >= 0.01f))
        std::abort();
    if (!(camera->GetFar() >= camera->GetNear() + 0.0099f))
        std::abort();
    if (!(camera->GetFov() >= 0.00001f && camera->GetFov() <= 179.0f))
        std::abort();
    (void)camera->GetProjectionMatrix();
    (void)camera->IsValidToRender();
    (void)camera->GetActualRenderingPath();
    (void)camera->GetProjectionNear();
    (void)camera->GetFrustumWidthAtFar();
    Vector3f origin, direction;
    camera->ScreenPointToRay(Vector2f(1.0f, 1.0f), origin, direction);
    (void)camera->WorldToScreenPoint(Vector3f(1.0f, 2.0f, 3.0f));
    BinaryWrite writer;
    camera->VirtualTransfer(writer);
    DestroySingleObject(camera);
    return 0;
}
