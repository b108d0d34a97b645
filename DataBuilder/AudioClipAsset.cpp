/*
 * Turns a plain description of an audio clip into an engine object, and that object into the bytes
 * of a serialized file. The sound itself is only referred to, by path, offset and size.
 */
#include "DataBuilder/AudioClipAsset.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Modules/Audio/AudioClip.h"

AudioClip* CreateAudioClipObject(const AudioClipToWrite& clip)
{
    AudioClip* object = CreateObjectFromCode<AudioClip>();
    object->SetName(clip.name.c_str());
    object->SetSettings(clip.loadType, clip.channels, clip.frequency, clip.length, clip.preload, clip.loadInBackground);
    object->SetBitsPerSample(clip.bitsPerSample);
    object->SetCompressionFormat(clip.compressionFormat);
    StreamedResource resource;
    resource.m_Source = clip.resourcePath.c_str();
    resource.m_Offset = clip.resourceOffset;
    resource.m_Size = clip.resourceSize;
    object->SetResource(resource, clip.subsoundIndex);
    return object;
}

bool WriteAudioClipAsset(const AudioClipToWrite& clip, std::vector<uint8_t>& out, std::string& error)
{
    AudioClip* object = CreateAudioClipObject(clip);
    SerializedFileWriter::Settings settings;
    settings.bigEndian = clip.bigEndian;
    SerializedFileWriter writer(settings);
    // Write is skipped when AddObject fails, which leaves out as it was.
    const bool written = writer.AddObject(*object, kAudioClipLocalID) && writer.Write(out);
    // Comes after the writer's last use of the object and before the result is tested, so both
    // outcomes release it.
    DestroySingleObject(object);
    if (!written)
        error = "the audio clip could not be written";
    return written;
}
