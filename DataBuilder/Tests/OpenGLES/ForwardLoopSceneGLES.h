/*
 * Builds the objects a forward-loop picture is drawn from and keeps raw pointers to them until
 * they are released by hand. Create makes two shaders from one pass text, a material for each, two
 * meshes and the camera; the Add methods then place game objects that share those meshes and
 * materials. A caller adds or moves objects, runs the renderer update manager, renders through the
 * camera and calls Release while the device still exists. Nothing is released by a destructor, so
 * a scene that just goes out of scope leaves its objects alive.
 */
#pragma once
// Test and benchmark support: a scene the forward render loop draws through a camera. Boxes with a
// colour per face in the content's coloured shader made opaque (queue 2000, depth written), and a quad drawn with it made transparent (queue 3000, blended, no depth write),
// in front of a perspective camera at (0, 0, -5) looking along +z; both faces drawn.
//
//   ForwardLoopSceneGLES scene;
//   ASSERT_TRUE(scene.Create(coloredPassText));
//   scene.AddBox(Vector3f(0, 0, 0), 1.0f);
//   scene.AddTransparentQuad(Vector3f(0.4f, -0.2f, -1.5f), 1.2f);
//   scene.camera->StandaloneRenderDefault();
//   scene.Release();
#include <string>
#include <vector>
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Testing/LinkedPassShaderGLES.h"
#include "Runtime/Transform/Transform.h"

struct ForwardLoopSceneGLES
{
    // Filled by Create and valid until Release. Release destroys what they point to but does not
    // reset them, so call it once for each Create and don't use them afterwards.
    Shader* opaqueShader = nullptr;
    Shader* transparentShader = nullptr;
    Material* opaqueMaterial = nullptr;
    Material* transparentMaterial = nullptr;
    Mesh* box = nullptr;
    Mesh* quad = nullptr;
    GameObject* cameraObject = nullptr;
    // A component of cameraObject, which is why Release destroys the object and not this pointer.
    Camera* camera = nullptr;
    // Holds what AddObject made; the camera object is kept apart from it.
    std::vector<GameObject*> objects;

    // The coloured pass as a build makes it, with fixed states, in a shader of its own.
    static Shader* MakeColoredShader(const std::string& text, const char* name, bool transparent)
    {
        LinkedPassStateGLES state;
        // The transparent flag picks the blend factors, depth write and queue, while zTest is the
        // same for both shaders. Fields not set here keep the defaults of LinkedPassStateGLES.
        state.srcBlend = transparent ? 5.0f : 1.0f;
        state.destBlend = transparent ? 10.0f : 0.0f;
        state.destBlendAlpha = transparent ? 10.0f : 0.0f;
        state.zTest = 4;
        state.zWrite = transparent ? 0.0f : 1.0f;
        // The channel mask names position and colour only, so a mesh drawn with this pass has to
        // supply both, as the box and the quad do.
        ShaderPass* pass = MakeLinkedPassGLES(name, text, kShaderProgramTypeGLES3,
                                              (1 << kShaderChannelVertex) | (1 << kShaderChannelColor), state);
        Shader* shader = MakeLinkedPassShaderGLES(name, {pass}, LinkedPassShaderFinishGLES::kBuilt);
        // The queue is what puts the boxes (2000) before the quad (3000). The quad writes no
        // depth, so an opaque box drawn after it could cover it even from behind.
        shader->GetRuntimeShader()->GetSubShader(0).m_RenderQueue = transparent ? 3000 : 2000;
        return shader;
    }

    // A unit box (edge `1`) with one colour and normal per face, 24 corners.
    static Mesh* MakeBoxMesh()
    {
        static const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
        static const ColorRGBAf colors[6] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.9f, 0.2f, 1}, {0.2f, 0.3f, 0.9f, 1},
                                             {0.9f, 0.9f, 0.2f, 1}, {0.9f, 0.2f, 0.9f, 1}, {0.2f, 0.9f, 0.9f, 1}};
        std::vector<Vector3f> positions;
        std::vector<Vector3f> normals;
        std::vector<ColorRGBAf> vertexColors;
        std::vector<uint32_t> indices;
        // Corners are not shared between faces, since each box corner meets three faces with
        // different colours and normals: 6 faces give 24 vertices and 36 indices.
        for (int f = 0; f < 6; ++f)
        {
            const Vector3f normal(n[f][0], n[f][1], n[f][2]);
            // Two axes in the face.
            const Vector3f a = std::fabs(normal.y) > 0.5f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
            // b is the cross product of normal and a. For the y faces a is the x axis, because the
            // y axis would be parallel to the normal and b would come out zero. Face 0, normal (0,
            // 0, -1), has a = (0, 1, 0) and b = (1, 0, 0).
            const Vector3f b(normal.y * a.z - normal.z * a.y, normal.z * a.x - normal.x * a.z, normal.x * a.y - normal.y * a.x);
            const uint32_t base = uint32_t(positions.size());
            const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
            for (const auto& c : corners)
            {
                // Half a unit out along the normal, then half a unit each way along a and b. On
                // face 0 the corner {-1, 1} lands at (0.5, -0.5, -0.5).
                positions.push_back(normal * 0.5f + a * (0.5f * c[0]) + b * (0.5f * c[1]));
                normals.push_back(normal);
                vertexColors.push_back(colors[f]);
            }
            // Clockwise seen from outside: the front faces of the device's winding.
            const uint32_t quad[6] = {0, 2, 1, 0, 3, 2};
            // base moves the pattern on to this face's own four vertices: face 1 starts at 4 and
            // adds 4, 6, 5, 4, 7, 6.
            for (uint32_t q : quad)
                indices.push_back(base + q);
        }
        Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
        mesh->SetName("Box");
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetColors(vertexColors.data(), uint32_t(vertexColors.size()));
        mesh->SetSubMeshCount(1, false);
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0, 0);
        return mesh;
    }

    // A one-unit square in the z = 0 plane, wound clockwise seen from -z, the camera's side, so it
    // faces the camera without a turn. It has no normals.
    static Mesh* MakeQuadMesh()
    {
        const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        // The transparency sits in the vertex alpha of 0.5; the tint Create gives the transparent
        // material has alpha 1.
        const ColorRGBAf colors[4] = {{1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}};
        Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
        mesh->SetName("Quad");
        mesh->SetVertices(positions, 4);
        mesh->SetColors(colors, 4);
        mesh->SetSubMeshCount(1, false);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, 0, 0);
        return mesh;
    }

    // Returns false when the camera object or its Camera component is missing; what was made
    // before that stays in the fields. A second call without Release would overwrite the pointers
    // and lose the first set.
    bool Create(const std::string& coloredText)
    {
        opaqueShader = MakeColoredShader(coloredText, "Test/ForwardLoopOpaque", false);
        transparentShader = MakeColoredShader(coloredText, "Test/ForwardLoopTransparent", true);
        opaqueMaterial = Material::CreateMaterial(opaqueShader, 0);
        transparentMaterial = Material::CreateMaterial(transparentShader, 0);
        opaqueMaterial->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(1, 1, 1, 1));
        transparentMaterial->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(1.0f, 0.85f, 0.3f, 1.0f));
        box = MakeBoxMesh();
        quad = MakeQuadMesh();
        cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        if (cameraObject == nullptr)
            return false;
        cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -5));
        camera = cameraObject->QueryComponent<Camera>();
        return camera != nullptr;
    }

    // Takes any mesh and material, so a test can put its own material on the scene's quad. Release
    // destroys the game object but not a material passed in, which its maker destroys after the
    // scene is released.
    GameObject* AddObject(Mesh* mesh, Material* material, const Vector3f& position, const Quaternionf& rotation,
                          float scale)
    {
        // The component names end with nullptr. The lookups below are dereferenced unchecked, so
        // each component they ask for must be in this list.
        GameObject* go = CreateGameObject(mesh->GetName(), "Transform", "MeshFilter", "MeshRenderer", nullptr);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        go->QueryComponent<MeshRenderer>()->SetMaterial(material);
        Transform& transform = *go->QueryComponent<Transform>();
        transform.SetPositionAndRotation(position, rotation);
        transform.SetLocalScale(Vector3f(scale, scale, scale));
        objects.push_back(go);
        return go;
    }
    GameObject* AddBox(const Vector3f& position, float scale)
    {
        // The same turn for each box, so the camera sees more than one coloured face.
        const Quaternionf turn = EulerToQuaternion(Vector3f(0.5f, 0.7f, 0.0f));
        return AddObject(box, opaqueMaterial, position, turn, scale);
    }
    GameObject* AddTransparentQuad(const Vector3f& position, float scale)
    {
        return AddObject(quad, transparentMaterial, position, Quaternionf::identity(), scale);
    }

    void Release()
    {
        // Game objects go first because their renderers and filters refer to the meshes and
        // materials; the materials go before the shaders they were created from.
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go);
        objects.clear();
        if (cameraObject != nullptr)
            DestroyObjectHighLevel(cameraObject);
        DestroySingleObject(box);
        DestroySingleObject(quad);
        DestroySingleObject(opaqueMaterial);
        DestroySingleObject(transparentMaterial);
        DestroySingleObject(opaqueShader);
        DestroySingleObject(transparentShader);
    }
};
