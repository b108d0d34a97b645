#pragma once
// The kit's sample-bank codec: banks of samples (sub-sounds) in one container, "FSB5" at the
// start. Register it with System::registerCodec; it can also be driven directly through its
// description on any FMOD_CODEC_STATE.
#include "Platform/AudioKit/fmod.h"

namespace FMOD
{
const FMOD_CODEC_DESCRIPTION* SampleBankCodecDescription();

} // namespace FMOD
