#pragma once
// Reads an asset's video track picture by picture, as fast as asked (no clock): each sample
// holds a BGRA pixel buffer and its presentation time.
#include <cstdint>
#include <memory>
#include <string>
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/CMTime.h"
#include "Platform/AVFoundation/CVPixelBuffer.h"
#include "Platform/AVFoundation/MovieDemuxer.h"

enum AVAssetReaderStatus
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4,
};

// One decoded picture with its time; reference-counted.
class CMSampleBuffer : public NSObject
{
public:
    CMSampleBuffer(CVPixelBuffer* image, CMTime presentationTime) : m_Image(image), m_Time(presentationTime) {}
    CVPixelBuffer* GetImageBuffer() const { return m_Image; }
    CMTime GetPresentationTimeStamp() const { return m_Time; }

protected:
    ~CMSampleBuffer() override { CVPixelBufferRelease(m_Image); }

private:
    CVPixelBuffer* m_Image;
    CMTime m_Time;
};

class AVAssetReader;

class AVAssetReaderTrackOutput
{
public:
    AVAssetReaderTrackOutput(const AVAssetTrack* track, uint32_t pixelFormat) : m_Track(track), m_PixelFormat(pixelFormat) {}
    ~AVAssetReaderTrackOutput();
    AVAssetReaderTrackOutput(const AVAssetReaderTrackOutput&) = delete;
    AVAssetReaderTrackOutput& operator=(const AVAssetReaderTrackOutput&) = delete;
    const AVAssetTrack* track() const { return m_Track; }
    uint32_t pixelFormat() const { return m_PixelFormat; }
    void setAlwaysCopiesSampleData(bool) {}
    // The next picture (a reference for the caller), or null at the end or on failure (the
    // reader's status then says which).
    CMSampleBuffer* copyNextSampleBuffer();

private:
    friend class AVAssetReader;
    const AVAssetTrack* m_Track;
    uint32_t m_PixelFormat;
    AVAssetReader* m_Reader = nullptr;
};

class AVAssetReader
{
public:
    // Null, with the reason in error, when the asset's movie cannot be opened.
    static std::unique_ptr<AVAssetReader> assetReaderWithAsset(const std::shared_ptr<AVURLAsset>& asset, std::string& error);
    ~AVAssetReader();

    void setTimeRange(CMTimeRange range) { m_TimeRange = range; }
    // Video tracks in 32-bit BGRA only, before reading starts.
    bool canAddOutput(const AVAssetReaderTrackOutput* output) const;
    void addOutput(AVAssetReaderTrackOutput* output);
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const { return m_Status; }
    const std::string& error() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    AVAssetReader() = default;
    CMSampleBuffer* ReadNext();

    std::shared_ptr<AVURLAsset> m_Asset;
    MovieDemuxer m_Movie;
    AVAssetReaderTrackOutput* m_Output = nullptr;
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    CMTimeRange m_TimeRange{kCMTimeZero, kCMTimePositiveInfinity};
    std::string m_Error;
};
