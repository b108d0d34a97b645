#pragma once
// A movie asset played as the player plays one, for the targets of the video layer's readers: its
// keys loaded, then an item made that decodes its pictures and feeds its sound to a tap for the
// first two seconds, and seeks back. A truncated or corrupted file must be refused cleanly (failed
// keys, a failed item or a decoding error).
#include <algorithm>
#include <memory>
#include <string>
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/MTAudioProcessingTap.h"

inline void FuzzMovieTapProcess(MTAudioProcessingTapRef tap, CMItemCount frames, MTAudioProcessingTapFlags,
                                AudioBufferList* list, CMItemCount* framesOut, MTAudioProcessingTapFlags* flagsOut)
{
    CMTimeRange range;
    MTAudioProcessingTapGetSourceAudio(tap, frames, list, flagsOut, &range, framesOut);
}

inline void FuzzPlayMovieAsset(const std::shared_ptr<AVURLAsset>& asset)
{
    asset->loadValuesAsynchronouslyForKeys({"tracks", "playable", "duration"}, nullptr);
    asset->waitUntilLoaded();
    if (asset->statusOfValueForKey("tracks", nullptr) == AVKeyValueStatusLoaded)
    {
        std::shared_ptr<AVPlayerItem> item = AVPlayerItem::playerItemWithAsset(asset);
        if (item->status() == AVPlayerItemStatusReadyToPlay)
        {
            AVPlayerItemVideoOutput output(kCVPixelFormatType_32BGRA);
            item->addOutput(&output);
            MTAudioProcessingTapCallbacks callbacks;
            callbacks.process = &FuzzMovieTapProcess;
            MTAudioProcessingTapRef tap = nullptr;
            AVMutableAudioMix mix;
            if (MTAudioProcessingTapCreate(nullptr, &callbacks, 0, &tap) == 0)
            {
                for (const AVAssetTrack* track : asset->tracksWithMediaType(AVMediaTypeAudio))
                {
                    AVMutableAudioMixInputParameters parameters;
                    parameters.trackID = track->trackID;
                    parameters.setAudioTapProcessor(tap);
                    mix.inputParameters.push_back(parameters);
                }
                tap->release();
            }
            item->setAudioMix(&mix);
            const double end = std::min(item->GetDurationSeconds(), 2.0);
            std::string error;
            for (int step = 0; step <= 64; ++step)
            {
                const double seconds = std::min(end, step / 30.0);
                CMTime now = CMTimeMakeWithSeconds(seconds, 600);
                if (output.hasNewPixelBufferForItemTime(now))
                    CVPixelBufferRelease(output.copyPixelBufferForItemTime(now, nullptr));
                if (!item->FeedAudio(seconds, error))
                    break;
            }
            item->Seek(0.0);
            item->DecodeVideoTo(0.0, error);
            item->removeOutput(&output);
        }
    }
}
