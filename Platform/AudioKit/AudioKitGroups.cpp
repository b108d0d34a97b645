// Channel groups, DSP units and reverbs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/AudioKit/AudioKitMixer.h"

namespace FMOD
{
// Builds and takes apart the mixing graph. Groups form a tree through parent, first-child and
// sibling pointers, and each carries a chain of units running from its mix unit up to its head. A
// link between units is recorded on both sides, and the receiving unit owns the DSPConnection, so
// links must be changed through the methods that update both ends. Units added to a group sit
// between head and mix unit, and Detach() closes the gap when one leaves. Groups, units and
// reverbs delete themselves in release(), after which their pointers are dead.
ChannelGroup::~ChannelGroup()
{
    delete[] m_Buffer;
}

// Walks the parent's list by the address of each pointer, so the first child and later ones are
// removed by the same assignment. A group without a parent is left alone.
void ChannelGroup::Unlink()
{
    if (m_Parent == nullptr)
        return;
    ChannelGroup** link = &m_Parent->m_FirstChild;
    while (*link != nullptr && *link != this)
        link = &(*link)->m_NextSibling;
    if (*link == this)
        *link = m_NextSibling;
    m_Parent = nullptr;
    m_NextSibling = nullptr;
}

// A released group's voices and sub-groups move to the master group.
FMOD_RESULT ChannelGroup::release()
{
    AudioKitMixer& m = *m_System->m_Mixer;
    // The master group takes over what other groups leave behind, so it can't be released itself.
    if (this == m.master)
        return FMOD_ERR_INVALID_HANDLE;
    // addGroup() unlinks the child from this group first, so m_FirstChild moves on to the next one
    // each time and the loop ends.
    while (m_FirstChild != nullptr)
        m.master->addGroup(m_FirstChild);
    // Covers free slots as well as voices in use, so that no channel keeps a pointer to the
    // deleted group.
    for (Channel* channel : m.channels)
        if (channel->m_Group == this)
            channel->m_Group = m.master;
    Unlink();
    // Detach() takes the unit off the list and moves the others down, so index 0 is always the
    // next one. This has to happen while the head still exists, because Detach() joins the
    // neighbours in the chain again.
    while (m_UnitCount > 0)
        m_Units[0]->Detach();
    // The head and the mix unit are never in m_Units, as addDSP() refuses them, so they need their
    // own release. Units added by callers are only detached above and stay alive.
    if (m_Head != nullptr)
        m_Head->release();
    if (m_MixUnit != nullptr)
        m_MixUnit->release();
    m.groups.erase(std::find(m.groups.begin(), m.groups.end(), this));
    delete this;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    if (std::isnan(volume))
        return FMOD_ERR_INVALID_PARAM;
    // Unlike a channel's volume, there is no upper limit: 2 stays 2, while -1 becomes 0.
    m_Volume = std::max(volume, 0.0f);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = m_Volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setPitch(float pitch)
{
    // Zero is a valid pitch, but negative, infinite and NaN values are refused.
    if (!std::isfinite(pitch) || pitch < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    m_Pitch = pitch;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getPitch(float* pitch)
{
    if (pitch == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *pitch = m_Pitch;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setMute(bool mute)
{
    m_Mute = mute;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mute = m_Mute;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setPaused(bool paused)
{
    m_Paused = paused;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setAudibilityFactor(float factor)
{
    if (std::isnan(factor) || factor < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    m_Audibility = factor;
    return FMOD_OK;
}

// Moves the group here from wherever it was, with its own sub-groups still attached to it.
FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    if (group == nullptr || group == this)
        return FMOD_ERR_INVALID_PARAM;
    // If B is a child of A, B->addGroup(A) finds A on the way up from B and is refused. Without
    // this test, walks along the parents would never end.
    for (ChannelGroup* ancestor = m_Parent; ancestor != nullptr; ancestor = ancestor->m_Parent)
        if (ancestor == group)
            return FMOD_ERR_INVALID_PARAM; // would make a cycle
    group->Unlink();
    group->m_Parent = this;
    // Appends at the end, so the indices getGroup() gives for the existing children don't change.
    ChannelGroup** link = &m_FirstChild;
    while (*link != nullptr)
        link = &(*link)->m_NextSibling;
    *link = group;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumGroups(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    int n = 0;
    for (ChannelGroup* child = m_FirstChild; child != nullptr; child = child->m_NextSibling)
        ++n;
    *count = n;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelGroup* child = m_FirstChild;
    for (int i = 0; child != nullptr && i < index; ++i)
        child = child->m_NextSibling;
    // A negative index never enters the loop and would otherwise return the first child. An index
    // equal to the number of children has already walked off to null.
    if (index < 0 || child == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = child;
    return FMOD_OK;
}

// Succeeds with null for a group that has no parent.
FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = m_Parent;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = m_Head;
    return FMOD_OK;
}

// The description is zeroed, so neither unit has a read function and Process() leaves the samples
// alone for both. They only mark the two ends of the chain. The zeroed name also keeps its
// terminator, since strncpy fills one byte less than the array holds.
void ChannelGroup::CreateGraph()
{
    FMOD_DSP_DESCRIPTION description{};
    std::strncpy(description.name, "ChannelGroup", sizeof(description.name) - 1);
    m_System->createDSP(&description, &m_Head);
    std::strncpy(description.name, "ChannelGroup Mix", sizeof(description.name) - 1);
    m_System->createDSP(&description, &m_MixUnit);
    if (m_Head != nullptr && m_MixUnit != nullptr)
        m_Head->InsertInputFront(m_MixUnit);
}

// Adding A and then B to a new group gives head, B, A, mix unit from the top down. Signal rising
// from the mix unit thus meets the units in the order they were added, which is also their order
// in m_Units.
FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    if (dsp == nullptr || dsp == m_Head || dsp == m_MixUnit ||
        m_UnitCount >= static_cast<int>(sizeof(m_Units) / sizeof(m_Units[0])))
        return FMOD_ERR_INVALID_PARAM;
    // Takes the unit out of its old group or voice first, since it can have only one owner.
    dsp->Detach();
    m_Units[m_UnitCount++] = dsp;
    dsp->m_OwnerGroup = this;
    // The unit goes in right below the head.
    if (m_Head != nullptr)
    {
        // What feeds the head now, either the unit added last or the mix unit, is cut off here and
        // becomes the new unit's input.
        DSP* below = m_Head->m_InputCount > 0 ? m_Head->m_Inputs[0] : nullptr;
        if (below != nullptr)
            m_Head->UnlinkInput(below);
        m_Head->InsertInputFront(dsp);
        if (below != nullptr)
            dsp->InsertInputFront(below);
    }
    if (connection != nullptr)
        *connection = nullptr;
    return FMOD_OK;
}

// Counts only voices placed directly in this group, not those in its sub-groups.
FMOD_RESULT ChannelGroup::getNumChannels(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    int n = 0;
    for (Channel* channel : m_System->m_Mixer->channels)
        n += channel->m_InUse && channel->m_Group == this ? 1 : 0;
    *count = n;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getChannel(int index, Channel** channel)
{
    if (channel == nullptr || index < 0)
        return FMOD_ERR_INVALID_PARAM;
    int n = 0;
    // n goes up only for voices in use in this group, because the tests before it stop the
    // evaluation. The index follows slot order, so it can point to another voice once one has
    // ended.
    for (Channel* candidate : m_System->m_Mixer->channels)
        if (candidate->m_InUse && candidate->m_Group == this && n++ == index)
        {
            *channel = candidate;
            return FMOD_OK;
        }
    return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT ChannelGroup::getName(char* name, int namelen)
{
    if (name == nullptr || namelen <= 0)
        return FMOD_ERR_INVALID_PARAM;
    // Longer names are cut to fit. strncpy may leave out the terminator, so the next line writes
    // it.
    std::strncpy(name, m_Name, static_cast<size_t>(namelen) - 1);
    name[namelen - 1] = '\0';
    return FMOD_OK;
}

DSP::~DSP() = default;

// Takes the unit away from its owner and, in a group, joins the chain around it. Links to other
// units remain, so a full cut also needs disconnectAll(). Without an owner nothing happens.
void DSP::Detach()
{
    // std::remove keeps the remaining units in order and returns the new end. The entries left
    // over behind it are set to null.
    auto drop = [this](DSP** list, int& count) {
        const int before = count;
        count = static_cast<int>(std::remove(list, list + count, this) - list);
        for (int i = count; i < before; ++i)
            list[i] = nullptr;
    };
    if (m_OwnerGroup != nullptr)
    {
        drop(m_OwnerGroup->m_Units, m_OwnerGroup->m_UnitCount);
        // The chain closes behind the unit: what fed it feeds the unit above it.
        DSP* below = m_InputCount > 0 ? m_Inputs[0] : nullptr;
        // The unit above is the one that has this unit as its first input. In head, B, A, mix
        // unit, detaching B finds the head above and A below, and the chain becomes head, A, mix
        // unit.
        DSP* above = nullptr;
        for (int i = 0; i < m_OutputCount && above == nullptr; ++i)
            if (m_Outputs[i]->m_InputCount > 0 && m_Outputs[i]->m_Inputs[0] == this)
                above = m_Outputs[i];
        if (below != nullptr)
            UnlinkInput(below);
        if (above != nullptr)
        {
            // The old link goes before the new one is made, which frees a place in the upper
            // unit's input array.
            above->UnlinkInput(this);
            if (below != nullptr)
                above->InsertInputFront(below);
        }
    }
    if (m_OwnerChannel != nullptr)
        drop(m_OwnerChannel->m_Units, m_OwnerChannel->m_UnitCount);
    m_OwnerGroup = nullptr;
    m_OwnerChannel = nullptr;
}

// Works in place on the block. The scratch buffer must hold frames * channels floats, for example
// 1024 for 512 stereo frames, and its old contents are lost.
void DSP::Process(float* block, float* scratch, unsigned int frames, int channels)
{
    // An inactive or bypassed unit, or one without a read function, leaves the block as it is, so
    // the signal passes through.
    if (!m_Active || m_Bypass || m_Description.read == nullptr)
        return;
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    // The read function gets separate input and output buffers. The copy serves as its input and
    // is also what restores the block if it fails.
    std::memcpy(scratch, block, sizeof(float) * samples);
    if (m_Description.read(&m_State, scratch, block, frames, channels, channels) != FMOD_OK)
        std::memcpy(block, scratch, sizeof(float) * samples); // a failing unit passes its input on
}

FMOD_RESULT DSP::release()
{
    AudioKitMixer& m = *m_System->m_Mixer;
    // A voice reading from the unit ends with it.
    for (Channel* channel : m.channels)
        if (channel->m_InUse && channel->m_SourceDSP == this)
            channel->End();
    // Detach() has to come first, because it reads the links to find the neighbours it joins. The
    // next call then cuts whatever links are left.
    Detach();
    disconnectAll(true, true);
    // The unit's own release function runs while the object and its state still exist, but with
    // all links already gone.
    if (m_Description.release != nullptr)
        m_Description.release(&m_State);
    m.units.erase(std::find(m.units.begin(), m.units.end(), this));
    delete this;
    return FMOD_OK;
}

// Adds the input at the end and records the link on both sides. A full array on either side
// refuses the link before anything has changed. The connection is owned by this unit and is
// deleted when the link is cut.
FMOD_RESULT DSP::addInput(DSP* input, DSPConnection** connection)
{
    constexpr int kMax = static_cast<int>(sizeof(m_Inputs) / sizeof(m_Inputs[0]));
    if (input == nullptr || input == this || m_InputCount >= kMax || input->m_OutputCount >= kMax)
        return FMOD_ERR_DSP_CONNECTION;
    DSPConnection* made = new DSPConnection();
    m_Inputs[m_InputCount] = input;
    m_InputConnections[m_InputCount++] = made;
    input->m_Outputs[input->m_OutputCount++] = this;
    if (connection != nullptr)
        *connection = made;
    return FMOD_OK;
}

FMOD_RESULT DSP::InsertInputFront(DSP* input)
{
    DSPConnection* made = nullptr;
    const FMOD_RESULT result = addInput(input, &made);
    if (result != FMOD_OK)
        return result;
    // addInput() has put the new link last, so the others move up by one. With inputs A and B,
    // adding C gives A, B, C, then A, A, B after the loop, and finally C, A, B.
    for (int i = m_InputCount - 1; i > 0; --i)
    {
        m_Inputs[i] = m_Inputs[i - 1];
        m_InputConnections[i] = m_InputConnections[i - 1];
    }
    m_Inputs[0] = input;
    m_InputConnections[0] = made;
    return FMOD_OK;
}

// Cuts one link only: if the same input is connected twice, the second link stays. The remaining
// inputs keep their order, which matters because input 0 is the one that counts as the chain.
void DSP::UnlinkInput(DSP* input)
{
    int kept = 0;
    bool removed = false;
    for (int i = 0; i < m_InputCount; ++i)
    {
        if (!removed && m_Inputs[i] == input)
        {
            delete m_InputConnections[i];
            removed = true;
            continue;
        }
        m_Inputs[kept] = m_Inputs[i];
        m_InputConnections[kept++] = m_InputConnections[i];
    }
    for (int i = kept; i < m_InputCount; ++i)
    {
        m_Inputs[i] = nullptr;
        m_InputConnections[i] = nullptr;
    }
    m_InputCount = kept;
    // If the unit was not an input, its output list must stay untouched as well.
    if (!removed)
        return;
    for (int i = 0; i < input->m_OutputCount; ++i)
        if (input->m_Outputs[i] == this)
        {
            // Closes the gap and then stops, so one entry goes here for the one removed above.
            for (int j = i + 1; j < input->m_OutputCount; ++j)
                input->m_Outputs[j - 1] = input->m_Outputs[j];
            input->m_Outputs[--input->m_OutputCount] = nullptr;
            break;
        }
}

FMOD_RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    // Drops every entry for the given output, so a unit connected twice is dealt with in one pass.
    auto unlinkOutput = [](DSP* from, DSP* output) {
        int kept = 0;
        for (int i = 0; i < from->m_OutputCount; ++i)
            if (from->m_Outputs[i] != output)
                from->m_Outputs[kept++] = from->m_Outputs[i];
        from->m_OutputCount = kept;
    };
    if (inputs)
    {
        for (int i = 0; i < m_InputCount; ++i)
        {
            unlinkOutput(m_Inputs[i], this);
            delete m_InputConnections[i];
        }
        m_InputCount = 0;
    }
    if (outputs)
    {
        // Always takes the first output. The helper at the end of the loop removes it from this
        // unit's list, so the count falls each time until it reaches zero.
        while (m_OutputCount > 0)
        {
            DSP* output = m_Outputs[0];
            int kept = 0;
            for (int i = 0; i < output->m_InputCount; ++i)
            {
                // The connection belongs to the receiving unit, so it is deleted from that unit's
                // array and not from this one.
                if (output->m_Inputs[i] == this)
                    delete output->m_InputConnections[i];
                else
                {
                    output->m_Inputs[kept] = output->m_Inputs[i];
                    output->m_InputConnections[kept++] = output->m_InputConnections[i];
                }
            }
            output->m_InputCount = kept;
            unlinkOutput(this, output);
        }
    }
    return FMOD_OK;
}

// Takes the unit out of the graph but keeps it alive, so it can be added again. Detaching first
// lets the chain close while the neighbours are still known.
FMOD_RESULT DSP::remove()
{
    Detach();
    return disconnectAll(true, true);
}

FMOD_RESULT DSP::getNumInputs(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *count = m_InputCount;
    return FMOD_OK;
}

// Both output pointers are optional. The connection stays owned by this unit, so the caller must
// not delete it.
FMOD_RESULT DSP::getInput(int index, DSP** input, DSPConnection** connection)
{
    if (index < 0 || index >= m_InputCount)
        return FMOD_ERR_INVALID_PARAM;
    if (input != nullptr)
        *input = m_Inputs[index];
    if (connection != nullptr)
        *connection = m_InputConnections[index];
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumOutputs(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *count = m_OutputCount;
    return FMOD_OK;
}

FMOD_RESULT DSP::getOutput(int index, DSP** output, DSPConnection** connection)
{
    if (index < 0 || index >= m_OutputCount)
        return FMOD_ERR_INVALID_PARAM;
    DSP* out = m_Outputs[index];
    if (output != nullptr)
        *output = out;
    if (connection != nullptr)
    {
        *connection = nullptr;
        // The connection is stored with the receiving unit, so it is looked up there. If the two
        // are linked more than once, the last link found is returned.
        for (int i = 0; i < out->m_InputCount; ++i)
            if (out->m_Inputs[i] == this)
                *connection = out->m_InputConnections[i];
    }
    return FMOD_OK;
}

FMOD_RESULT DSP::setActive(bool active)
{
    m_Active = active;
    return FMOD_OK;
}

FMOD_RESULT DSP::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *active = m_Active;
    return FMOD_OK;
}

FMOD_RESULT DSP::setBypass(bool bypass)
{
    m_Bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *bypass = m_Bypass;
    return FMOD_OK;
}

// A unit without a reset function has nothing to do and reports success.
FMOD_RESULT DSP::reset()
{
    return m_Description.reset != nullptr ? m_Description.reset(&m_State) : FMOD_OK;
}

// With a setparameter function, the unit's own parameter count sets the range and the function
// gets the value as it is. Otherwise the value goes into m_Parameters, which takes indices 0 to 15
// and refuses NaN.
FMOD_RESULT DSP::setParameter(int index, float value)
{
    if (m_Description.setparameter != nullptr)
    {
        if (index < 0 || index >= m_Description.numparameters)
            return FMOD_ERR_INVALID_PARAM;
        return m_Description.setparameter(&m_State, index, value);
    }
    if (index < 0 || index >= 16 || std::isnan(value))
        return FMOD_ERR_INVALID_PARAM;
    m_Parameters[index] = value;
    return FMOD_OK;
}

FMOD_RESULT DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    if (m_Description.getparameter != nullptr)
    {
        if (index < 0 || index >= m_Description.numparameters)
            return FMOD_ERR_INVALID_PARAM;
        // The callback writes into a local buffer, and the caller's string is then filled only as
        // far as its length allows. The text is copied even when the callback returns an error, so
        // the buffer has to start out empty.
        char text[32] = {};
        const FMOD_RESULT result = m_Description.getparameter(&m_State, index, value, text);
        if (valuestr != nullptr && valuestrlen > 0)
        {
            std::strncpy(valuestr, text, static_cast<size_t>(valuestrlen) - 1);
            valuestr[valuestrlen - 1] = '\0';
        }
        return result;
    }
    if (index < 0 || index >= 16)
        return FMOD_ERR_INVALID_PARAM;
    if (value != nullptr)
        *value = m_Parameters[index];
    // Stored parameters have no text, so the caller gets an empty string rather than an unset
    // buffer.
    if (valuestr != nullptr && valuestrlen > 0)
        valuestr[0] = '\0';
    return FMOD_OK;
}

FMOD_RESULT DSP::getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight)
{
    // Copies the full name array whatever the length of the name, so the caller's buffer must be
    // at least that large.
    if (name != nullptr)
        std::memcpy(name, m_Description.name, sizeof(m_Description.name));
    if (version != nullptr)
        *version = m_Description.version;
    if (channels != nullptr)
        *channels = m_Description.channels;
    if (configwidth != nullptr)
        *configwidth = 0;
    if (configheight != nullptr)
        *configheight = 0;
    return FMOD_OK;
}

FMOD_RESULT DSP::setUserData(void* userdata)
{
    m_UserData = userdata;
    return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = m_UserData;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::setMix(float volume)
{
    // Only NaN is refused. Negative values and values above 1 are stored as given.
    if (std::isnan(volume))
        return FMOD_ERR_INVALID_PARAM;
    m_Mix = volume;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getMix(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = m_Mix;
    return FMOD_OK;
}

// The reverb must still be in the mixer's list. It is taken off before the delete so that the list
// doesn't keep a dead pointer.
FMOD_RESULT Reverb::release()
{
    AudioKitMixer& m = *m_System->m_Mixer;
    m.reverbs.erase(std::find(m.reverbs.begin(), m.reverbs.end(), this));
    delete this;
    return FMOD_OK;
}

FMOD_RESULT Reverb::set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance)
{
    if (mindistance < 0.0f || maxdistance < mindistance)
        return FMOD_ERR_INVALID_PARAM;
    // A null position keeps the old one, so the distances can be changed alone.
    if (position != nullptr)
        m_Position = *position;
    m_MinDistance = mindistance;
    m_MaxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    // Room is the only field checked here, and the rest of the structure is copied as given.
    if (properties == nullptr || !ReverbRoomInRange(properties->Room))
        return FMOD_ERR_INVALID_PARAM;
    m_Properties = *properties;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = m_Properties;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setActive(bool active)
{
    m_Active = active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *active = m_Active;
    return FMOD_OK;
}
} // namespace FMOD
