#pragma once
// The ear of the kit's 3D sound: while enabled the listener sits in the audio manager's listener
// list, and each audio update hands the kit its position, velocity and orientation. The most
// recently enabled listener is the current one (sources place themselves around it). Main thread
// only.
#include "Modules/Audio/AudioBehaviour.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class AudioListener : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)

    AudioListener(MemLabelId label, ObjectCreationMode mode);
    ~AudioListener() override;

    void Reset() override;
    void AddToManager() override;
    // Places the script filters of the game object in the manager's FX_IgnoreVol group.
    void AttachFilters();
    void RemoveFromManager() override;

    // Position, velocity and orientation to the kit; the per-frame entry runs it for listeners
    // without a rigid body, the fixed-step entry for those with one.
    void DoUpdate();
    void AudioUpdate();
    void AudioFixedUpdate();

    const Vector3f& GetPosition() const { return m_Position; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetListenerMatrix() const { return m_ListenerMatrix; }
    // The current listener: the one enabled last, or null.
    static AudioListener* GetCurrent();

private:
    struct Entry : AudioUpdatable
    {
        AudioListener* listener = nullptr;
        void AudioUpdate() override { listener->AudioUpdate(); }
        void AudioFixedUpdate() override { listener->AudioFixedUpdate(); }
        void ReapplyAfterReset() override
        {
            listener->AttachFilters();
            listener->DoUpdate();
        }
    };
    // 1 when the game object or a transform ancestor's has a rigid body, else 2; 0 until known.
    int VelocityUpdateMode();

    Vector3f m_Position;
    Vector3f m_Velocity;
    int m_VelocityUpdateMode = 0;
    Matrix4x4f m_ListenerMatrix;
    Entry m_Entry;
    AudioListNode m_Node;
};
