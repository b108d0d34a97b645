#pragma once
// The skybox component: an optional behaviour on a camera's game object whose material the camera
// draws as its skybox in place of the scene's.
//
//   Skybox* skybox = static_cast<Skybox*>(AddComponent(*cameraObject, "Skybox"));
//   skybox->SetMaterial(material);
//   Material* drawn = camera.GetSkyboxMaterial();   // the component's while it is active and enabled
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Material;

class Skybox : public Behaviour
{
    DECLARE_OBJECT_CLASS(Skybox, Behaviour)
    Skybox(MemLabelId label, ObjectCreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}

    PPtr<Material> GetMaterialPPtr() const { return m_CustomSkybox; }
    void SetMaterial(Material* material);

private:
    PPtr<Material> m_CustomSkybox;
};

// The material the component's custom skybox field refers to; null for none (or no component).
Material* GetSkyboxComponentMaterial(const Skybox* skybox);
