/*
 * Pulls decoded pictures from a demuxer of its own and hands them out as timed sample buffers. The
 * order of calls is create, addOutput, startReading, then copyNextSampleBuffer on the output,
 * which forwards to ReadNext until it returns null. The status moves from Unknown to Reading and
 * then to an end state, and it gates each of these steps. Reader and output point at each other
 * without owning, so whichever dies first clears the other's pointer.
 */
#include "Platform/AVFoundation/AVAssetReader.h"

AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput()
{
    if (m_Reader != nullptr)
        m_Reader->m_Output = nullptr;
}

CMSampleBuffer* AVAssetReaderTrackOutput::copyNextSampleBuffer()
{
    return m_Reader != nullptr ? m_Reader->ReadNext() : nullptr;
}

std::unique_ptr<AVAssetReader> AVAssetReader::assetReaderWithAsset(const std::shared_ptr<AVURLAsset>& asset, std::string& error)
{
    if (!asset)
    {
        error = "no asset";
        return nullptr;
    }
    std::unique_ptr<AVAssetReader> reader(new AVAssetReader());
    // Keeps the asset alive for as long as the reader, since the demuxer may read through a
    // callback into the asset.
    reader->m_Asset = asset;
    if (!asset->OpenDemuxer(reader->m_Movie, error))
        return nullptr;
    return reader;
}

AVAssetReader::~AVAssetReader()
{
    if (m_Output != nullptr)
        m_Output->m_Reader = nullptr;
}

bool AVAssetReader::canAddOutput(const AVAssetReaderTrackOutput* output) const
{
    // One output per reader, attached before reading starts. The format must be BGRA because
    // ReadNext passes the demuxer's BGRA bytes on unconverted.
    return output != nullptr && m_Output == nullptr && m_Status == AVAssetReaderStatusUnknown && output->track() != nullptr &&
           output->track()->mediaType == AVMediaTypeVideo && output->pixelFormat() == kCVPixelFormatType_32BGRA && m_Movie.HasVideo();
}

void AVAssetReader::addOutput(AVAssetReaderTrackOutput* output)
{
    if (!canAddOutput(output))
        return;
    m_Output = output;
    output->m_Reader = this;
}

bool AVAssetReader::startReading()
{
    // A reader starts once; after completion, failure or cancelling a new one is needed.
    if (m_Status != AVAssetReaderStatusUnknown || m_Output == nullptr)
        return false;
    if (!m_Movie.GetVideoTrack().decodable)
    {
        m_Status = AVAssetReaderStatusFailed;
        m_Error = "The video codec \"" + m_Movie.GetVideoTrack().codecName + "\" is not supported.";
        return false;
    }
    // A start that is not numeric counts as 0, and a start of 0 needs no seek.
    const double start = CMTIME_IS_NUMERIC(m_TimeRange.start) ? CMTimeGetSeconds(m_TimeRange.start) : 0.0;
    if (start > 0.0 && !m_Movie.Seek(start))
    {
        m_Status = AVAssetReaderStatusFailed;
        m_Error = m_Movie.GetLastError();
        return false;
    }
    m_Status = AVAssetReaderStatusReading;
    return true;
}

void AVAssetReader::cancelReading()
{
    // A reader that has completed or failed keeps that status.
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
}

CMSampleBuffer* AVAssetReader::ReadNext()
{
    if (m_Status != AVAssetReaderStatusReading)
        return nullptr;
    MovieVideoFrame frame;
    if (!m_Movie.NextVideoFrame(frame))
    {
        m_Error = m_Movie.GetLastError();
        // The demuxer returns false both at the end and on failure; an empty error text means the
        // end.
        m_Status = m_Error.empty() ? AVAssetReaderStatusCompleted : AVAssetReaderStatusFailed;
        return nullptr;
    }
    const double start = CMTIME_IS_NUMERIC(m_TimeRange.start) ? CMTimeGetSeconds(m_TimeRange.start) : 0.0;
    // With start 2 and duration 3, a picture at exactly 5.0 is still delivered and the first one
    // clearly later completes the reading. The default infinite duration is not numeric, so it
    // sets no limit.
    if (CMTIME_IS_NUMERIC(m_TimeRange.duration) && frame.seconds >= start + CMTimeGetSeconds(m_TimeRange.duration) + 1e-9)
    {
        m_Status = AVAssetReaderStatusCompleted;
        return nullptr;
    }
    // The sample takes over the image's reference and releases it in its destructor; the caller
    // owns the sample.
    CVPixelBuffer* image = new CVPixelBuffer(frame.width, frame.height, std::move(frame.bgra));
    return new CMSampleBuffer(image, CMTimeMakeWithSeconds(frame.seconds, 1000000000));
}
