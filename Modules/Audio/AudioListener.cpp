/*
 * Feeds the kit's 3D listener from a transform. Enabling puts the listener's node in the audio
 * manager's list, after which the manager's per-frame or fixed-step entry reaches DoUpdate through
 * the Entry member, depending on VelocityUpdateMode. DoUpdate derives velocity from the position
 * held since the previous update, so m_Position is both the published position and the state of
 * that calculation. Script filters on the same game object are moved onto the manager's
 * FX_IgnoreVolume group when the listener is enabled, when a component is added and after a kit
 * reset.
 */
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioSourceCache.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

#define AUDIO_LISTENER_CHECK(call) FMOD_ASSERT_AT(call, __LINE__, "./Modules/Audio/Public/AudioListener.cpp")

namespace
{
// A vector too short to normalise gives zero, which avoids a division by nearly nothing. (0, 0, 2)
// gives (0, 0, 1).
Vector3f AudioListenerUnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Position(0.0f, 0.0f, 0.0f), m_Velocity(0.0f, 0.0f, 0.0f)
{
    m_ListenerMatrix.SetIdentity();
    m_Entry.listener = this;
    // The owner is stored as the AudioUpdatable base because GetCurrent casts it back to that type
    // before going down to Entry; both ends must agree.
    m_Node.owner = static_cast<AudioUpdatable*>(&m_Entry);
}

AudioListener::~AudioListener()
{
    AudioObjectList::Unlink(m_Node);
}

void AudioListener::Reset()
{
    Super::Reset();
}

void AudioListener::AddToManager()
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr)
        return;
    // Taking the position first makes the DoUpdate below see no displacement, so a listener
    // enabled far from its last place does not report a jump as velocity.
    if (Transform* transform = QueryTransform())
        m_Position = transform->GetPosition();
    // The node is taken out before it is added, so enabling again moves it to the newest place
    // instead of linking it twice.
    AudioObjectList::Unlink(m_Node);
    audio->AddListener(m_Node);
    AttachFilters();
    DoUpdate();
}

void AudioListener::AttachFilters()
{
    AudioManager* audio = GetAudioManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    FMOD::ChannelGroup* group = audio != nullptr ? audio->GetChannelGroup_FX_IgnoreVolume() : nullptr;
    if (gameObject == nullptr || group == nullptr)
        return;
    // The script filters of the listener's game object run on the whole mix, except one that a
    // source of the same game object already plays as its sound.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        FMOD::DSP* dsp = nullptr;
        AudioCustomFilter* filter = AudioCustomFilter::OfComponent(gameObject->GetComponentAtIndex(i), dsp);
        if (filter == nullptr)
            continue;
        // A filter unit can sit in one place of the kit's graph, so the source that plays it keeps
        // it and the listener only warns.
        if (filter->GetPlayingSource() != nullptr)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                    "GameObject has both an AudioSource and an AudioListener attached. While built-in "
                                    "filters like lowpass are instantiated separately, the custom script DSP filter "
                                    "components may only be used by either the AudioSource or AudioListener at a time. "
                                    "In this case it was attached to the AudioSource firstly, so it remains connected to "
                                    "that.");
            continue;
        }
        filter->SetOwningListener(this);
        // The unit leaves its present place before joining the group, which lets this method run
        // repeatedly without chaining a unit twice.
        AUDIO_LISTENER_CHECK(dsp->remove());
        AUDIO_LISTENER_CHECK(group->addDSP(dsp, nullptr));
    }
}

void AudioListener::RemoveFromManager()
{
    AudioObjectList::Unlink(m_Node);
}

int AudioListener::VelocityUpdateMode()
{
    // The hierarchy is searched once and the answer kept, since both update entries ask for it at
    // each call.
    if (m_VelocityUpdateMode != 0)
        return m_VelocityUpdateMode;
    // The value 2 stands when no ancestor has a body, and also when no type named Rigidbody is
    // registered.
    m_VelocityUpdateMode = 2;
    const TypeRecord* rigidbody = TypeManager::Get().FindTypeByName("Rigidbody");
    for (Transform* at = QueryTransform(); at != nullptr && rigidbody != nullptr; at = at->GetParent())
    {
        if (at->GetGameObjectPtr() != nullptr && at->GetGameObjectPtr()->QueryComponentByType(rigidbody) != nullptr)
        {
            m_VelocityUpdateMode = 1;
            break;
        }
    }
    return m_VelocityUpdateMode;
}

// This entry and AudioFixedUpdate test opposite modes, so a listener is moved by one of them and
// its velocity is not measured twice over the same movement.
void AudioListener::AudioUpdate()
{
    if (VelocityUpdateMode() == 2)
        DoUpdate();
}

void AudioListener::AudioFixedUpdate()
{
    if (VelocityUpdateMode() == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    Transform* transform = QueryTransform();
    AudioManager* audio = GetAudioManagerPtr();
    if (transform == nullptr || audio == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    m_ListenerMatrix = transform->GetWorldToLocalMatrix();
    const TimeManager* time = GetTimeManagerPtr();
    const float step = time != nullptr ? time->GetDeltaTime() : 0.0f;
    m_Velocity = AudioVelocityFromStep(m_Position, position, step);
    const Quaternionf rotation = transform->GetRotation();
    const Vector3f up = AudioListenerUnitOrZero(RotateVectorByQuaternion(rotation, Vector3f(0.0f, 1.0f, 0.0f)));
    const Vector3f forward = AudioListenerUnitOrZero(RotateVectorByQuaternion(rotation, Vector3f(0.0f, 0.0f, 1.0f)));
    audio->SetListener3DAttributes(position, m_Velocity, forward, up, &m_ListenerMatrix);
    // Stored last, because the velocity above needs the position of the previous update.
    m_Position = position;
}

AudioListener* AudioListener::GetCurrent()
{
    AudioManager* audio = GetAudioManagerPtr();
    AudioListNode* node = audio != nullptr ? audio->GetLastListener() : nullptr;
    return node != nullptr ? static_cast<Entry*>(static_cast<AudioUpdatable*>(node->owner))->listener : nullptr;
}

template <class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

namespace
{
void AudioListenerOnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->AttachFilters();
}

void InitializeAudioListenerClass()
{
    // A negative id means the message was not registered, so there is nothing to subscribe to.
    if (kOnDidAddComponent.GetMessageID() < 0)
        return;
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<AudioListener>(), kOnDidAddComponent, &AudioListenerOnDidAddComponent,
                                    TypeOf<Component>());
    // A support table that already exists is built again so that it takes in the callback just
    // registered.
    if (handler.IsSupportTableBuilt())
        handler.BuildSupportTable();
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AudioListener, kClassIDAudioListener, kTypeNoFlags, &InitializeAudioListenerClass,
                                      nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)
