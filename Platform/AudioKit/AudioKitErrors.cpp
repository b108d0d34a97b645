// The kit's texts for its result codes.
#include "Platform/AudioKit/fmod.h"

namespace
{
// clang-format off
const char* const kTexts[kFMODErrorTextCount] = {
    "No errors.",                                                                  // 0
    "The sound is already locked.",                  // 1
    "The object does not offer this operation.", // 2
    "Error trying to allocate a CD-ROM drive.",                                    // 3
    "An error occurred while initializing the CD-ROM drive.",                      // 4
    "The CD-ROM drive does not support the requested operation.",                  // 5
    "A CD-ROM read failed.",                                                       // 6
    "The CD-ROM drive has no audio.",                                              // 7
    "An error occurred while reading the CD-ROM.",                                 // 8
    "The CD-ROM drive is busy.",                                                   // 9
    "No free channel is left to play on.",                                         // 10
    "A DSP connection could not be made.",                                         // 11
    "The DSP unit returned an error from its process.",                            // 12
    "The DSP unit's format does not match.",                                       // 13
    "The DSP unit was not found.",                                                 // 14
    "The DSP unit is already running.",                                            // 15
    "The DSP unit has too many connections.",                                      // 16
    "The file is in an unsupported or corrupt format.",                            // 17
    "The file's codec data is inconsistent.",                                      // 18
    "The file could not be opened or closed.",                                                         // 19
    "The file could not be read.",                                                 // 20
    "The file is busy.",                                                           // 21
    "The file ended before the data it announces.", // 22
    "File not found.",                                                             // 23
    "The file is stored in a format the kit does not play.",                       // 24
    "Unsupported file or audio format.",                                           // 25
    "A network request failed.",                                                   // 26
    "The HTTP request was refused.",                                               // 27
    "The HTTP request timed out.",                                                 // 28
    "The kit could not be initialised.",                                           // 29
    "The system is initialised already: this call is only allowed before init.",                                // 30
    "An internal kit error occurred.",                                             // 31
    "A floating-point value was not a number or infinite.",                        // 32
    "The object is not (or no longer) valid.",                                          // 33
    "An invalid 3D position was given.",                                           // 34
    "An invalid seek position was given.",                                         // 35
    "An invalid speaker was given.",                                               // 36
    "A value passed is out of range or missing.",                           // 37
    "An invalid sync point was given.",                                            // 38
    "An invalid vector was given.",                                                // 39
    "The operation is not supported in this state.",                               // 40
    "The software channel limit was reached.",                                     // 41
    "A sound bank's maximum was reached.",                                         // 42
    "Out of memory.",                                             // 43
    "The memory type does not match.",                                             // 44
    "The memory could not be locked.",                                             // 45
    "The memory could not be unlocked.",                                           // 46
    "The sound's data is not in a playable form.",                                 // 47
    "The sound's data is too large.",                                              // 48
    "A network connection could not be made.",                                     // 49
    "A network socket error occurred.",                                            // 50
    "The network address could not be resolved.",                                  // 51
    "The network operation would block.",                                          // 52
    "The plug-in is not ready.",                                                   // 53
    "Operation could not be performed because specified sound/DSP connection is not ready.", // 54
    "The output is already allocated.",                                            // 55
    "The output's buffer could not be created.",                                   // 56
    "The output failed to play.",                                                  // 57
    "The output format is not supported.",                                         // 58
    "The output's driver call failed.",                                            // 59
    "The output could not be initialised.",                                        // 60
    "The output has no mixer.",                                                    // 61
    "The output has no drivers.",                                                  // 62
    "A plug-in error occurred.",                                                   // 63
    "The plug-in lacks a required function.",                                      // 64
    "A plug-in resource is missing.",                                              // 65
    "A plug-in is already registered.",                                            // 66
    "A recording error occurred.",                                                 // 67
    "The reverb instance is taken.",                                                  // 68
    "The voice is not in a usable state.",                                         // 69
    "The sub-sound index is out of range.",                               // 70
    "The subsound is already in use.",                                             // 71
    "The subsound cannot be shared.",                                              // 72
    "The subsound's format does not match.",                                       // 73
    "The tag was not found.",                                                      // 74
    "Too many channels were asked for.",                                           // 75
    "The kit has not been built with this feature.",                               // 76
    "The kit was initialised twice.",                                              // 77
    "The system is not initialised.",                    // 78
    "The operation is not yet implemented.",                                       // 79
    "This call is not supported here.",                          // 80
    "An unsupported speaker mode was given.",                                      // 81
    "The file's format version is not supported.",                    // 82
    "An event error occurred.",                                                    // 83
    "The event was already loaded.",                                               // 84
    "The event failed.",                                                           // 85
    "The event's group is missing.",                                               // 86
    "The event's info is missing.",                                                // 87
    "The event has too many instances.",                                           // 88
    "The event name was not found.",                                               // 89
    "The event's project is missing.",                                             // 90
    "The event's project data is out of date.",                                    // 91
    "The event's wave bank is missing.",                                           // 92
    "The music system failed.",                                                    // 93
    "The music entity was not found.",                                             // 94
    "The music data is not loaded.",                                               // 95
};
// clang-format on
} // namespace

// Uses the result code directly as the index into kTexts, so the order of the texts is part of the
// contract: code 23 gives "File not found." because that text stands at index 23. Inserting or
// dropping a text in the middle would shift the message of each code after it. The returned
// pointer refers to a string literal, so it stays valid for the whole run and the caller must not
// free it.
const char* FMOD_ErrorString(FMOD_RESULT result)
{
    // Both ends are tested, because a result may be cast from any integer. The last index with a
    // text is kFMODErrorTextCount - 1, and the count itself already gets the fallback. Callers can
    // therefore print the result without a null test, as long as the table has a text for each
    // index.
    if (result < 0 || result >= kFMODErrorTextCount)
        return "Unknown error.";
    // The array takes its size from kFMODErrorTextCount and not from the list. Raising the
    // constant without adding a text would leave a null entry at the end, and this line would
    // return it, while a list longer than the constant does not compile. The two have to change
    // together.
    return kTexts[result];
}

// Turns a speaker mode into the number of channels in one frame. It takes a plain int, so a value
// outside the enumeration is accepted and handled like any other mode without a case. The result
// is never zero, so it can be used to size a buffer or as a divisor: 512 frames in
// FMOD_SPEAKERMODE_5POINT1 need 512 * 6 = 3072 samples.
int FMOD_SpeakerModeChannels(int speakerMode)
{
    // A new mode with a channel count other than 2 needs its own case here. Without one it
    // silently counts as stereo, and buffers sized from the result would be laid out for two
    // channels.
    switch (speakerMode)
    {
    case FMOD_SPEAKERMODE_MONO: return 1;
    case FMOD_SPEAKERMODE_QUAD: return 4;
    case FMOD_SPEAKERMODE_SURROUND: return 5;
    // The count includes the low-frequency channel: five speakers and one more make 6. The 7.1
    // case below reaches 8 in the same way.
    case FMOD_SPEAKERMODE_5POINT1: return 6;
    case FMOD_SPEAKERMODE_7POINT1: return 8;
    // Stereo has no case of its own and ends up here, together with unknown and negative values.
    default: return 2;
    }
}
