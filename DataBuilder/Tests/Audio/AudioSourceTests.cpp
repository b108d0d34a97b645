// Audio sources over a clip whose sound lies in a small bank written by DataBuilder: settings
// repair, the refusal of a disabled source, play-on-awake before any listener, delayed starts on
// the DSP clock (moved by a world pause), the per-update values reaching the channel and the
// upgrade of older stored forms, and the spatializer and ambisonic-decoder plug-ins a source runs.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "DataBuilder/SampleBankWriter.h"
#include "DataBuilder/Tests/Audio/AudioSourceTestFixture.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Modules/Audio/Public/Tests/AudioEffectTestPlugin.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Modules/Audio/AudioSourceCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

// The setters may leave settings out of range; CheckConsistency is the step that repairs them, so
// it is called after each group of bad values.
TEST_F(AudioSourcePlayTest, ConsistencyKeepsSettingsInRange)
{
    AudioSource& source = MakeSource("repair");
    source.SetPriority(300);
    source.SetMinDistance(5.0f);
    // A maximum of 2 lies below the minimum of 5. The repair lifts it to just above the minimum,
    // 5.000001, so the range between them never becomes empty.
    source.SetMaxDistance(2.0f);
    source.GetRolloffCustomCurve() = AnimationCurve();
    source.CheckConsistency();
    EXPECT_EQ(256, source.GetPriority()) << "257 priorities, 0..256";
    EXPECT_FLOAT_EQ(5.000001f, source.GetMaxDistance());
    EXPECT_EQ(2, source.GetRolloffCustomCurve().GetKeyCount()) << "an empty roll-off curve gets its two keys";
    source.SetPriority(-4);
    source.CheckConsistency();
    EXPECT_EQ(0, source.GetPriority());
}

TEST_F(AudioSourcePlayTest, ADisabledSourceRefusesToPlayWithAWarning)
{
    AudioSource& source = MakeSource("off");
    LogCapture capture;
    // MakeSource leaves the game object inactive, which is what makes this source a disabled one.
    // The refused play must not stay queued either, or it would start later on activation.
    source.Play(0.0);
    EXPECT_TRUE(capture.Contains("Can not play a disabled audio source"));
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(0u, m_Audio->GetPendingSourceCount());

    source.GetGameObject().Activate();
    source.SetClip(PPtr<AudioClip>());
    // A second capture, so that the warning logged above cannot count against the silent case of a
    // source without a clip.
    LogCapture quiet;
    source.Play(0.0);
    EXPECT_FALSE(source.IsPlaying()) << "no clip and no script filter: nothing plays";
    EXPECT_FALSE(quiet.Contains("Can not play"));
}

// Follows one source through its states: queued with a paused channel, started by the update, run
// out at the end of the clip, then played again and stopped by hand.
TEST_F(AudioSourcePlayTest, PlayStartsTheClipAtTheNextUpdateAndStopEndsIt)
{
    AudioSource& source = MakeSource("shot");
    source.GetGameObject().Activate();
    source.Play(0.0);
    ASSERT_FALSE(source.GetChannel().IsNull());
    EXPECT_TRUE(source.IsPlaying()) << "queued";
    EXPECT_TRUE(source.GetChannel()->m_Paused) << "created paused until the manager starts it";
    m_Audio->Update();
    EXPECT_FALSE(source.GetChannel()->m_Paused);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(1u, m_Audio->GetPlayingSourceCount());
    FMOD::ChannelGroup* parent = nullptr;
    source.GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(source.GetWetGroup(), parent) << "effects on: dry under wet";
    source.GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(m_Audio->GetChannelGroup_FX_UseVolume(), parent);
    // Mixed frames are counted at the output rate, not the clip's, so the length is derived from
    // the manager. At 48000 Hz this is 43200 frames.
    Mix(static_cast<unsigned>(m_Audio->GetOutputSampleRate() * 9 / 10));
    m_Audio->Update();
    EXPECT_TRUE(source.IsPlaying()) << "0.9 s of a 1 s clip";
    // Brings the total to 1.1 seconds, past the end of the clip; the update that follows lets the
    // manager notice it.
    Mix(static_cast<unsigned>(m_Audio->GetOutputSampleRate() * 2 / 10));
    m_Audio->Update();
    EXPECT_FALSE(source.IsPlaying()) << "past its end";

    source.Play(0.0);
    m_Audio->Update();
    EXPECT_TRUE(source.IsPlaying());
    // Takes effect without an update: the source has already left the manager's playing list when
    // the next lines look.
    source.Stop(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(0u, m_Audio->GetPlayingSourceCount());
}

TEST_F(AudioSourcePlayTest, PlayOnAwakeBeforeAnyListenerStartsAtTheNextUpdate)
{
    // Play-on-awake is left on, so activating the object below is what asks for the play.
    AudioSource& source = MakeSource("awake", true);
    source.GetGameObject().Activate();
    EXPECT_TRUE(source.GetChannel().IsNull()) << "no listener yet";
    EXPECT_TRUE(source.IsPlaying()) << "it counts as playing while it waits";
    GameObject& ear = MakeObject("ear");
    AddComponent(ear, AudioListener::GetTypeStatic());
    // The first update finds the listener and gives the waiting source its channel; the second one
    // unpauses it. Checking for a running channel after only one update would be too early.
    m_Audio->Update();
    ASSERT_FALSE(source.GetChannel().IsNull());
    EXPECT_TRUE(source.IsPlaying());
    m_Audio->Update();
    EXPECT_FALSE(source.GetChannel()->m_Paused) << "started by the update after its play";
}

TEST_F(AudioSourcePlayTest, ADelayedStartIsMovedLaterByAWorldPause)
{
    AudioSource& source = MakeSource("late");
    source.GetGameObject().Activate();
    // A negative argument is a delay in seconds, so -2.0 asks for a start two seconds on.
    source.Play(-2.0);
    // Moves the clock off zero before the update, which shows that the delay is counted from the
    // update that starts the source. At 48000 Hz the start is 4800 + 96000 = 100800.
    Mix(4800);
    m_Audio->Update();
    const uint64_t rate = static_cast<uint64_t>(m_Audio->GetOutputSampleRate());
    ASSERT_TRUE(source.GetChannel()->GetFMODChannel() != nullptr);
    EXPECT_EQ(4800 + 2 * rate, StartClock(source)) << "two seconds after the update that started it";

    m_Audio->SetPause(true);
    // The DSP clock runs on through the pause, so without a correction the sound would start too
    // early. Ending the pause adds the three paused seconds to the two of the delay.
    Mix(static_cast<unsigned>(3 * rate));
    m_Audio->SetPause(false);
    EXPECT_EQ(4800 + 5 * rate, StartClock(source)) << "three paused seconds later";
    EXPECT_FALSE(source.GetChannel()->m_Paused);
}

TEST_F(AudioSourcePlayTest, TheUpdateHandsTheChannelItsDistanceGain)
{
    GameObject& ear = MakeObject("ear");
    AddComponent(ear, AudioListener::GetTypeStatic());
    AudioSource& source = MakeSource("far");
    // A curve with a single key has the same value at all distances, here 1 for fully 3D.
    source.GetPanLevelCustomCurve() = AnimationCurve();
    source.GetPanLevelCustomCurve().AddKey(Keyframe(0.0f, 1.0f)); // fully 3D
    // The listener stays at the origin, so the distance is 2. With a minimum distance of 1 the
    // logarithmic roll-off gives 1 / 2 = 0.5.
    source.GetGameObject().QueryTransform()->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    source.GetGameObject().Activate();
    source.Play(0.0);
    m_Audio->Update();
    m_Audio->Update();
    EXPECT_FLOAT_EQ(2.0f, source.GetCache().distance);
    EXPECT_FLOAT_EQ(0.5f, source.GetCache().distanceAttenuation) << "logarithmic, min 1";
    // For a source without a spatializer the roll-off travels as the channel's separate distance
    // volume, beside its own volume.
    EXPECT_FLOAT_EQ(0.5f, source.GetChannel()->m_DistanceVolume);
    EXPECT_FLOAT_EQ(1.0f, source.GetChannel()->m_SpatialBlend);
}

TEST_F(AudioSourcePlayTest, ASpatializedSourceRunsTheSettingsSpatializerAndFillsItsRecord)
{
    AudioEffectTestPlugin::Install();
    GameObject& ear = MakeObject("ear");
    AddComponent(ear, AudioListener::GetTypeStatic());
    // The plug-in is chosen by name from the manager's settings, so the name is set before any
    // source asks to be spatialized.
    m_Audio->m_SpatializerPlugin = "TestSpatializer";
    struct Case
    {
        float pluginAttenuation; // negative: the plug-in gives no callback
        float volume;
        const char* what;
    } cases[] = {
        {-1.0f, 0.5f, "the engine's roll-off (0.5 at twice the minimum distance) goes into the volume"},
        {0.25f, 0.25f, "the plug-in's own distance attenuation replaces the roll-off"},
    };
    // Both cases put the source at twice the minimum distance, so the only difference is who
    // supplies the attenuation: the roll-off gives 0.5 and the plug-in's callback 0.25.
    for (const Case& c : cases)
    {
        // Static state of the test plug-in, set before the source is made so that its updates
        // already see the value of this case.
        AudioEffectTestPlugin::s_SpatializerAttenuation = c.pluginAttenuation;
        AudioSource& source = MakeSource(c.what);
        source.GetPanLevelCustomCurve() = AnimationCurve();
        source.GetPanLevelCustomCurve().AddKey(Keyframe(0.0f, 1.0f)); // fully 3D
        source.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 2.0f));
        source.SetSpatialize(true);
        source.GetGameObject().Activate();
        source.Play(0.0);
        m_Audio->Update();
        m_Audio->Update();
        FMOD::DSP* dsp = source.GetSpatializerDSP();
        const AudioSpatializerData* data = source.GetSpatializerData();
        ASSERT_NE(nullptr, dsp) << c.what;
        ASSERT_NE(nullptr, data) << c.what;
        // The dry group lies under the wet one, so a unit owned by the dry group works on the
        // sound before the source's effects do.
        EXPECT_EQ(source.GetDryGroup(), dsp->m_OwnerGroup) << c.what << ": not after the effects";
        EXPECT_FLOAT_EQ(c.volume, source.GetCache().volume) << c.what;
        EXPECT_FLOAT_EQ(c.volume, source.GetChannel()->m_Volume) << c.what;
        // The attenuation is already part of the volume. Distance volume 1 and spatial blend 0
        // keep the channel from attenuating or panning the sound a second time, while the record
        // still carries the true blend of 1.
        EXPECT_FLOAT_EQ(1.0f, source.GetChannel()->m_DistanceVolume) << c.what << ": the plug-in places the sound";
        EXPECT_FLOAT_EQ(0.0f, source.GetChannel()->m_SpatialBlend) << c.what;
        EXPECT_FLOAT_EQ(1.0f, data->spatialBlend) << c.what;
        EXPECT_FLOAT_EQ(1.0f, data->minDistance) << c.what;
        EXPECT_FLOAT_EQ(500.0f, data->maxDistance) << c.what;
        // Element 14 is the z translation of a column-major 4x4 matrix, matching the position (0,
        // 0, 2).
        EXPECT_FLOAT_EQ(2.0f, data->sourceMatrix[14]) << c.what << ": the source's placement";
        FMOD_REVERB_CHANNELPROPERTIES props{};
        source.GetChannel()->getReverbProperties(&props);
        // Room is in hundredths of a decibel, so -10000 is -100 dB and effectively turns the
        // channel's own reverb send off.
        EXPECT_EQ(-10000, props.Room) << c.what << ": the plug-in sends to reverb itself";

        // The counter is static and keeps growing over the cases, so the test compares it with its
        // value just before the unit goes.
        const int releases = AudioEffectTestPlugin::s_Releases;
        source.SetSpatialize(false);
        EXPECT_EQ(nullptr, source.GetSpatializerDSP()) << c.what;
        EXPECT_EQ(releases + 1, AudioEffectTestPlugin::s_Releases) << c.what << ": the unit is released";
    }

    // With a name that no plug-in has, switching spatialization on must leave the source without a
    // unit and log the reason. The capture begins just before that call, since the call itself
    // logs the message.
    m_Audio->m_SpatializerPlugin = "NoSuchSpatializer";
    AudioSource& lost = MakeSource("lost");
    lost.GetGameObject().Activate();
    LogCapture capture;
    lost.SetSpatialize(true);
    EXPECT_EQ(nullptr, lost.GetSpatializerDSP());
    EXPECT_TRUE(capture.Contains("An audio spatializer is specified in the audio project settings, but the associated "
                                 "plugin was not found or initialized properly."))
        << capture.Text();
}

TEST_F(AudioSourcePlayTest, AnAmbisonicClipPlaysThroughTheSettingsDecoder)
{
    AudioEffectTestPlugin::Install();
    GameObject& ear = MakeObject("ear");
    AddComponent(ear, AudioListener::GetTypeStatic());
    // The flag sits on the clip the fixture shares, so both sources below play it as ambisonic.
    m_Clip->SetAmbisonic(true);
    {
        AudioSource& plain = MakeSource("no decoder");
        plain.GetGameObject().Activate();
        LogCapture capture;
        // With no decoder named in the settings, Play itself logs the warning and still makes a
        // channel, only without a decoder unit on it.
        plain.Play(0.0);
        EXPECT_TRUE(capture.Contains("Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not "
                                     "be created successfully."))
            << capture.Text();
        EXPECT_EQ(nullptr, plain.GetChannel()->GetEffectDSP());
        // Ended before the decoder is named, so the second source plays alone.
        plain.Stop(false);
    }
    // Has to be set before the second source plays, because the decoder is created for its
    // channel.
    m_Audio->m_AmbisonicDecoderPlugin = "TestAmbisonicDecoder";
    AudioSource& source = MakeSource("decoded");
    source.GetPanLevelCustomCurve() = AnimationCurve();
    source.GetPanLevelCustomCurve().AddKey(Keyframe(0.0f, 1.0f));
    source.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 2.0f));
    source.GetGameObject().Activate();
    source.Play(0.0);
    m_Audio->Update();
    m_Audio->Update();
    ASSERT_NE(nullptr, source.GetChannel()->GetEffectDSP()) << "the channel runs the decoder";
    // The record holds what the decoder is told about the source: its volume, blend and placement,
    // along with the parameters read back from the unit.
    const AudioSourceAmbisonicRecord* record = source.GetAmbisonicRecord();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(std::vector<float>{1.0f}, record->parameters) << "the decoder's gain, read back";
    EXPECT_EQ(2, record->data->outputChannels);
    // The record's volume stays at 1 although the source is at twice the minimum distance; the
    // roll-off of 0.5 appears in the channel's volumes checked below.
    EXPECT_FLOAT_EQ(1.0f, record->data->volume);
    EXPECT_FLOAT_EQ(1.0f, record->data->spatialBlend);
    EXPECT_FLOAT_EQ(2.0f, record->data->sourceMatrix[14]);
    // As with a spatializer, the channel's own panning and distance volume are neutral, so the
    // roll-off is applied once, through the spatializer volume: 1 * 0.5 gives the final volume of
    // 0.5.
    EXPECT_FLOAT_EQ(0.0f, source.GetChannel()->m_SpatialBlend);
    EXPECT_FLOAT_EQ(1.0f, source.GetChannel()->m_DistanceVolume);
    EXPECT_FLOAT_EQ(0.5f, source.GetChannel()->m_SpatializerVolume) << "the roll-off at twice the minimum distance";
    EXPECT_FLOAT_EQ(0.5f, source.GetChannel()->m_Volume);
}

namespace
{
// An older stored form of a source: the fields each version had, read through its type tree.
struct OldAudioSourceForm
{
    // Selects which fields Transfer visits, and is also written into the type tree, where the
    // reading source finds it.
    int16_t version = 4;
    bool playOnAwake = false;
    float volume = 1.0f, pitch = 1.0f;
    float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f; // version 1 only
    float maxDistance = 10.0f;                                      // from version 2
    AnimationCurve rolloff;                                         // from version 2

    // Used for both the type tree and the data, so the two describe the same fields in the same
    // order. A field added for one version must stay behind the version test, or the other forms
    // change as well.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        // Pads after the one-byte bool so that the floats that follow start on a four-byte
        // boundary.
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        if (version == 1)
        {
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            // Version 1 has neither a maximum distance nor a curve, so the source has to keep its
            // own maximum and build the curve itself.
            return;
        }
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(rolloff, "rolloffCustomCurve");
    }
    // Makes a stored object in two passes, first the type tree and then the bytes, and lets the
    // source read it through SafeBinaryRead, which matches fields by the stored tree instead of
    // the current layout. The upgrade happens inside the source's own VirtualTransfer. Returns
    // false if the reader met an error.
    bool ReadInto(AudioSource& source)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        generate.BeginTransfer("Base", "AudioSource", kMetaNone);
        // Has to lie between BeginTransfer and EndTransfer, so that the version belongs to the
        // root node of the source.
        generate.SetVersion(version);
        Transfer(generate);
        generate.EndTransfer();
        BinaryWrite writer;
        Transfer(writer);
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), kTransferNoOptions);
        source.VirtualTransfer(reader);
        return !reader.HasError();
    }
};
} // namespace

TEST_F(AudioSourcePlayTest, OlderStoredFormsAreUpgradedWhenRead)
{
    // Version 1: a volume roll-off factor becomes a custom curve in distance units, 1 / d here.
    {
        AudioSource& source = MakeSource("v1");
        OldAudioSourceForm form;
        // The factor and the volume limits keep their defaults (1, 0 and 1), so the curve is
        // volume / distance, held at 1 at most.
        form.version = 1;
        form.playOnAwake = true;
        form.volume = 0.5f;
        ASSERT_TRUE(form.ReadInto(source));
        EXPECT_EQ(kAudioRolloffCustom, source.GetRolloffMode());
        // The 15 keys are one at 0, thirteen from 0.1 to 0.1 * 4096 = 409.6, and one at 500,
        // because the next doubling, 819.2, is past the maximum distance.
        const AnimationCurve& curve = source.GetRolloffCustomCurve();
        // 0, then 0.1 doubling while below the maximum distance (500), then 500 itself.
        ASSERT_EQ(15u, curve.GetKeyCount());
        EXPECT_FLOAT_EQ(0.5f, curve.GetKey(0).value) << "V alone where 1 - r <= 0";
        // 0.5 / 0.1 would be 5, so this key shows the cap at work.
        EXPECT_FLOAT_EQ(1.0f, curve.GetKey(1).value) << "0.5 / 0.1, capped by the highest volume";
        EXPECT_NEAR(0.5f / 409.6f, curve.GetKey(13).value, 1e-6f);
        EXPECT_FLOAT_EQ(500.0f, curve.GetKey(14).time);
        EXPECT_FLOAT_EQ(0.5f / 500.0f, curve.GetKey(14).value);
        EXPECT_FLOAT_EQ(0.5f, source.GetVolume());
    }
    // Version 2: curve times were distances; now they are fractions of the maximum distance.
    // Version 4 (the current one) keeps them.
    for (int16_t version : {int16_t(2), int16_t(4)})
    {
        // Both versions read the same stored curve, so any difference in the result comes from the
        // version number alone.
        AudioSource& source = MakeSource(version == 2 ? "v2" : "v4");
        OldAudioSourceForm form;
        form.version = version;
        form.rolloff.AddKey(Keyframe(0.0f, 1.0f));
        Keyframe last(10.0f, 0.0f);
        // The slope falls by 0.1 per distance unit. When times are divided by the maximum distance
        // of 10, slopes must be multiplied by it to keep the shape: time 10 becomes 1 and slope
        // -0.1 becomes -1.
        last.inSlope = -0.1f;
        form.rolloff.AddKey(last);
        ASSERT_TRUE(form.ReadInto(source));
        const AnimationCurve& curve = source.GetRolloffCustomCurve();
        ASSERT_EQ(2u, curve.GetKeyCount());
        EXPECT_FLOAT_EQ(version == 2 ? 1.0f : 10.0f, curve.GetKey(1).time) << version;
        EXPECT_FLOAT_EQ(version == 2 ? -1.0f : -0.1f, curve.GetKey(1).inSlope) << version;
        EXPECT_FLOAT_EQ(10.0f, source.GetMaxDistance());
    }
}

// Checks the roll-off in the mixed samples themselves, not only in the values handed to the
// channel.
TEST_F(AudioSourcePlayTest, AnOfflineMixAtTwiceTheMinimumDistanceHasHalfTheAmplitude)
{
    GameObject& ear = MakeObject("ear");
    AddComponent(ear, AudioListener::GetTypeStatic());
    AudioSource& source = MakeSource("voice");
    source.GetPanLevelCustomCurve() = AnimationCurve();
    source.GetPanLevelCustomCurve().AddKey(Keyframe(0.0f, 1.0f));
    // Looping keeps the clip from running out between the two measurements.
    source.SetLoop(true);
    Transform& transform = *source.GetGameObject().QueryTransform();
    // Straight ahead of the listener, so that the pan is the same at both distances.
    transform.SetPosition(Vector3f(0.0f, 0.0f, 1.0f));
    source.GetGameObject().Activate();
    source.Play(0.0);
    m_Audio->Update();
    m_Audio->Update();
    // Mixes 256 stereo frames and returns the largest absolute sample. Each call moves the clock
    // on, so the two peaks come from different stretches of the loop, which is harmless for a
    // constant signal.
    auto peak = [&]() {
        std::vector<float> out(256 * 2, 0.0f);
        EXPECT_EQ(FMOD_OK, m_Audio->GetFMODSystem()->mixManual(out.data(), 256));
        float largest = 0.0f;
        for (float value : out)
            largest = std::max(largest, std::fabs(value));
        return largest;
    };
    const float atMinimum = peak();
    // Makes sure the ratio below is not taken against silence.
    ASSERT_GT(atMinimum, 0.0f);
    transform.SetPosition(Vector3f(0.0f, 0.0f, 2.0f));
    // The new position reaches the channel only through an update; without it the second peak
    // would equal the first. The roll-off goes from 1 at distance 1 to 0.5 at distance 2.
    m_Audio->Update();
    EXPECT_NEAR(0.5f, peak() / atMinimum, 1e-3f);
}

TEST_F(AudioSourcePlayTest, NegativePitchNeedsAClipHeldDecoded)
{
    struct Case
    {
        int compression, loadType;
        bool stored;
    };
    // Compression 0 is accepted with load type 1, and compression 2 with load type 0; only
    // compression 2 together with load type 1 is refused.
    const Case cases[] = {{0, 1, true}, {2, 0, true}, {2, 1, false}};
    AudioSource& source = MakeSource("reverse");
    for (const Case& c : cases)
    {
        // Returns to a positive pitch first, so a refusal is seen as 1 staying in place and not as
        // -1 left over from the case before.
        source.SetPitch(1.0f);
        m_Clip->SetCompressionFormat(c.compression);
        m_Clip->SetSettings(c.loadType, 1, 48000, 1.0f, true, false);
        LogCapture capture;
        source.SetPitch(-1.0f);
        EXPECT_EQ(c.stored ? -1.0f : 1.0f, source.GetPitch()) << c.compression << " " << c.loadType;
        // The warning and the refusal go together: an accepted pitch must not log it.
        EXPECT_EQ(!c.stored, capture.Contains("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored!"));
    }
}
