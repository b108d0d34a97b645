/*
 * Opens a movie through FFmpeg over a byte reader, sorts its packets into a queue per decodable
 * track and decodes them on request. OpenFile wraps a descriptor as a reader for OpenReader, which
 * sets up FFmpeg's input and ends in Finish, where the tracks are listed and their decoders
 * opened. NextVideoFrame and NextAudioSamples ask their decoder first, feed it from its queue when
 * it runs dry, and call ReadPacketFor when the queue is empty too. The tracks share one read
 * position, so reading for one fills the queues of the others, and Seek has to reset them all
 * together.
 */
#include "Platform/AVFoundation/MovieDemuxer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace
{
constexpr int kIoBufferSize = 64 * 1024;
// Packets held for tracks nobody reads yet before the oldest are dropped, so that a file whose
// tracks are far apart cannot grow the queues without bound.
constexpr size_t kMaxQueuedPackets = 512;

std::string AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

struct PacketDeleter
{
    // Frees the packet together with its reference to the data, so popping or clearing a queue is
    // all the cleanup its packets need.
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
typedef std::unique_ptr<AVPacket, PacketDeleter> PacketPtr;
}

// Everything that belongs to FFmpeg, kept out of the header. FFmpeg holds this object's address as
// the opaque pointer of its callbacks, so the object must stay in place while a movie is open.
struct MovieDemuxer::Impl
{
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    // Called by FFmpeg through ReadPacket for as long as the movie is open, so whatever it
    // captures must live that long.
    ReadFunction read;
    uint64_t size = 0;
    uint64_t position = 0;
    // Set only for a movie opened with OpenFile; with a caller's own reader it stays -1 and there
    // is nothing to close.
    int fileDescriptor = -1;
    AVCodecContext* videoCodec = nullptr;
    SwsContext* scaler = nullptr;
    // One frame serves both video and audio decoding; each method drops the frame's buffers once
    // it has converted or refused them.
    AVFrame* frame = nullptr;
    struct AudioDecoder
    {
        AVCodecContext* codec = nullptr;
        SwrContext* resampler = nullptr;
        std::deque<PacketPtr> packets;
    };
    // Runs parallel to m_Audio: the same index means the same track in both. A track that cannot
    // be decoded keeps its place here with a null codec.
    std::deque<AudioDecoder> audio;
    std::deque<PacketPtr> videoPackets;
    // Set at the end of the file and also after a read error. It stays set until Seek or Release,
    // so no further read is tried and the decoders give out what they already have.
    bool endOfFile = false;
    bool videoDrained = false;

    // Hands FFmpeg the next bytes and moves the position on by what was read. The request is cut
    // to what is left: with size 100000 and position 65536, a request for 65536 bytes becomes
    // 34464. No bytes must be answered as AVERROR_EOF, not as 0.
    static int ReadPacket(void* opaque, uint8_t* buffer, int size)
    {
        Impl* self = static_cast<Impl*>(opaque);
        if (self->position >= self->size || size <= 0)
            return AVERROR_EOF;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(size), self->size - self->position));
        const size_t got = self->read(self->position, buffer, wanted);
        if (got == 0)
            return AVERROR_EOF;
        self->position += got;
        return static_cast<int>(std::min(got, wanted));
    }

    static int64_t SeekStream(void* opaque, int64_t offset, int whence)
    {
        Impl* self = static_cast<Impl*>(opaque);
        // AVSEEK_FORCE is a flag that may be added to any whence value, so it is removed before
        // the comparisons.
        whence &= ~AVSEEK_FORCE;
        // A question about the length, not a move: the position stays where it is.
        if (whence == AVSEEK_SIZE)
            return static_cast<int64_t>(self->size);
        int64_t target = offset;
        if (whence == SEEK_CUR)
            target = static_cast<int64_t>(self->position) + offset;
        else if (whence == SEEK_END)
            target = static_cast<int64_t>(self->size) + offset;
        else if (whence != SEEK_SET)
            return AVERROR(EINVAL);
        if (target < 0)
            return AVERROR(EINVAL);
        // A target past the end is accepted here; the next ReadPacket then answers end of file.
        self->position = static_cast<uint64_t>(target);
        return target;
    }

    // Frees whatever has been set up so far, so the failure paths of opening can call it at any
    // stage. Calling it twice does no harm, because each pointer is null and the descriptor -1
    // afterwards.
    void Release()
    {
        for (AudioDecoder& decoder : audio)
        {
            avcodec_free_context(&decoder.codec);
            swr_free(&decoder.resampler);
        }
        audio.clear();
        videoPackets.clear();
        avcodec_free_context(&videoCodec);
        // Unlike the other free calls here, sws_freeContext takes the pointer by value, so it has
        // to be nulled by hand.
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        // Closed before io, which the format context still points to through pb.
        if (format != nullptr)
            avformat_close_input(&format);
        if (io != nullptr)
        {
            // The buffer is freed through io and not through the pointer that OpenReader
            // allocated, because FFmpeg may have replaced it with another one meanwhile.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fileDescriptor >= 0)
            close(fileDescriptor);
        fileDescriptor = -1;
        endOfFile = false;
        videoDrained = false;
    }
};

MovieDemuxer::MovieDemuxer() : m_Impl(new Impl())
{
    // FFmpeg's own console lines stay quiet: what goes wrong is reported by the callers, once. No
    // single allocation of the library may pass kMovieLargestAllocation: a damaged header's counts
    // (a sample table of hundreds of MB in a file of a few KB) are refused as out of memory instead
    // of taken.
    static const bool s_Quiet = [] {
        // Both settings hold for the whole process, not for one demuxer. The static's initialiser
        // runs once, when the first demuxer is constructed.
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kMovieLargestAllocation);
        return true;
    }();
    (void)s_Quiet;
}

MovieDemuxer::~MovieDemuxer()
{
    Close();
}

// Resets the track information along with the FFmpeg state, because HasVideo and the track getters
// read these members without checking that a movie is open.
void MovieDemuxer::Close()
{
    m_Impl->Release();
    m_Video = MovieVideoTrackInfo();
    m_Audio.clear();
    m_DurationSeconds = 0.0;
}

bool MovieDemuxer::IsOpen() const
{
    return m_Impl->format != nullptr;
}

bool MovieDemuxer::OpenFile(const std::string& path, std::string& error)
{
    Close();
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        error = "cannot open '" + path + "': " + strerror(errno);
        return false;
    }
    struct stat info = {};
    // Opening a folder for reading succeeds, so the type is checked here; st_size can be taken as
    // the movie's length only for a regular file.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(descriptor);
        error = "'" + path + "' is not a regular file";
        return false;
    }
    const bool opened = OpenReader(
        [descriptor](uint64_t position, void* buffer, size_t size) -> size_t
        {
            // pread takes its own offset and leaves the descriptor's alone, so Impl::position is
            // the only read position. An error becomes 0, which ReadPacket reports as end of file.
            const ssize_t got = pread(descriptor, buffer, size, static_cast<off_t>(position));
            return got > 0 ? static_cast<size_t>(got) : 0;
        },
        static_cast<uint64_t>(info.st_size), error);
    if (!opened)
    {
        // The descriptor is not yet stored in m_Impl, so the cleanup inside OpenReader has not
        // closed it. Storing it only after success keeps it from being closed twice.
        close(descriptor);
        return false;
    }
    m_Impl->fileDescriptor = descriptor;
    return true;
}

bool MovieDemuxer::OpenReader(ReadFunction read, uint64_t size, std::string& error)
{
    if (m_Impl->fileDescriptor < 0)
        Close();
    Impl& impl = *m_Impl;
    impl.read = std::move(read);
    impl.size = size;
    impl.position = 0;
    if (size == 0)
    {
        error = "the movie is empty";
        return false;
    }
    // Has to come from av_malloc, since FFmpeg may free or reallocate it. Once avio_alloc_context
    // succeeds the buffer belongs to io; only when that fails is it freed directly.
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    impl.io = avio_alloc_context(buffer, kIoBufferSize, 0, &impl, &Impl::ReadPacket, nullptr, &Impl::SeekStream);
    impl.format = avformat_alloc_context();
    if (impl.io == nullptr || impl.format == nullptr)
    {
        if (impl.io == nullptr)
            av_free(buffer);
        error = "out of memory";
        impl.Release();
        return false;
    }
    impl.format->pb = impl.io;
    // Tells FFmpeg that pb is the caller's: closing the format context then leaves io alone, and
    // Release frees it.
    impl.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Probing and analysis are bounded, so that a damaged file is refused quickly.
    impl.format->probesize = 1 << 20;
    // Counted in AV_TIME_BASE units, which are microseconds, so this is five seconds of media.
    impl.format->max_analyze_duration = 5 * AV_TIME_BASE;
    int result = avformat_open_input(&impl.format, nullptr, nullptr, nullptr);
    if (result < 0)
    {
        // avformat_open_input frees the context on failure.
        impl.format = nullptr;
        error = "not a movie FFmpeg can read (" + AvErrorText(result) + ")";
        impl.Release();
        return false;
    }
    result = avformat_find_stream_info(impl.format, nullptr);
    if (result < 0)
    {
        error = "the movie's streams cannot be read (" + AvErrorText(result) + ")";
        impl.Release();
        return false;
    }
    return Finish(error);
}

// Lists the tracks and opens a decoder for each one that can have it. A track without a working
// decoder is still listed, with decodable false; the movie is refused only when no track is listed
// at all.
bool MovieDemuxer::Finish(std::string& error)
{
    Impl& impl = *m_Impl;
    impl.frame = av_frame_alloc();
    if (impl.frame == nullptr)
    {
        error = "out of memory";
        impl.Release();
        return false;
    }
    if (impl.format->duration > 0)
        m_DurationSeconds = static_cast<double>(impl.format->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < impl.format->nb_streams; ++i)
    {
        AVStream* stream = impl.format->streams[i];
        AVCodecParameters* parameters = stream->codecpar;
        // The first video stream is taken and later ones are ignored. Cover art is also stored as
        // a video stream, marked as an attached picture, and would otherwise pass for the movie's
        // picture track.
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && m_Video.streamIndex < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
        {
            m_Video.streamIndex = static_cast<int>(i);
            m_Video.width = parameters->width > 0 ? static_cast<uint32_t>(parameters->width) : 0;
            m_Video.height = parameters->height > 0 ? static_cast<uint32_t>(parameters->height) : 0;
            m_Video.timeScale = stream->time_base.den > 0 ? stream->time_base.den : 1;
            // The stream's duration counts ticks of its time base: 30720 ticks of 1/15360 second
            // make 2 seconds. A stream without one takes the duration of the whole movie.
            if (stream->duration > 0 && stream->time_base.den > 0)
                m_Video.durationSeconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            else
                m_Video.durationSeconds = m_DurationSeconds;
            // The average rate is preferred; a zero denominator marks it as unknown, and then
            // r_frame_rate is tried. If that is unusable too, the rate is reported as 0.
            AVRational rate = stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            m_Video.frameRate = rate.den > 0 && rate.num > 0 ? av_q2d(rate) : 0.0;
            // From bits to bytes: 800000 bits per second are reported as 100000.
            m_Video.dataRate = parameters->bit_rate > 0 ? static_cast<double>(parameters->bit_rate) / 8.0 : 0.0;
            const AVPixFmtDescriptor* pixel = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(parameters->format));
            m_Video.hasAlpha = pixel != nullptr && (pixel->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
            const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
            m_Video.codecName = codec != nullptr ? codec->name : avcodec_get_name(parameters->codec_id);
            // Tested before any decoder exists: 8192 x 8192 passes, while 8193 x 48 is listed but
            // never decoded.
            const bool sane = m_Video.width > 0 && m_Video.height > 0 && m_Video.width <= kMaxPictureSide && m_Video.height <= kMaxPictureSide;
            if (codec != nullptr && sane)
            {
                impl.videoCodec = avcodec_alloc_context3(codec);
                if (impl.videoCodec != nullptr && avcodec_parameters_to_context(impl.videoCodec, parameters) >= 0)
                {
                    impl.videoCodec->thread_count = 1;
                    m_Video.decodable = avcodec_open2(impl.videoCodec, codec, nullptr) >= 0;
                }
                // A null videoCodec is what tells ReadPacketFor and NextVideoFrame that there is
                // nothing to decode, so a context that failed to open must not stay behind.
                if (!m_Video.decodable)
                    avcodec_free_context(&impl.videoCodec);
            }
        }
        else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
        {
            MovieAudioTrackInfo track;
            track.streamIndex = static_cast<int>(i);
            const int channels = parameters->ch_layout.nb_channels;
            // A count outside 1 to 8 becomes 0, as does a rate above 384000 below; either zero
            // keeps the decoder from being opened.
            track.channels = channels > 0 && channels <= 8 ? static_cast<uint16_t>(channels) : 0;
            track.sampleRate = parameters->sample_rate > 0 && parameters->sample_rate <= 384000 ? static_cast<uint32_t>(parameters->sample_rate) : 0;
            if (AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0))
            {
                // "und" is the ISO 639-2 code for an undetermined language, so it is treated like
                // a missing tag.
                if (strcmp(language->value, "und") != 0)
                    track.language = language->value;
            }
            Impl::AudioDecoder decoder;
            const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
            if (codec != nullptr && track.channels > 0 && track.sampleRate > 0)
            {
                decoder.codec = avcodec_alloc_context3(codec);
                if (decoder.codec != nullptr && avcodec_parameters_to_context(decoder.codec, parameters) >= 0 &&
                    avcodec_open2(decoder.codec, codec, nullptr) >= 0)
                {
                    AVChannelLayout layout;
                    av_channel_layout_default(&layout, track.channels);
                    // Input and output rates are the same: only the sample format and the channel
                    // layout are converted. NextAudioSamples relies on this when it makes room for
                    // as many output frames as the decoder gave.
                    const int made = swr_alloc_set_opts2(&decoder.resampler, &layout, AV_SAMPLE_FMT_FLT, decoder.codec->sample_rate,
                                                         &decoder.codec->ch_layout, decoder.codec->sample_fmt, decoder.codec->sample_rate, 0, nullptr);
                    track.decodable = made >= 0 && swr_init(decoder.resampler) >= 0;
                    av_channel_layout_uninit(&layout);
                }
                if (!track.decodable)
                {
                    avcodec_free_context(&decoder.codec);
                    swr_free(&decoder.resampler);
                }
            }
            m_Audio.push_back(track);
            // Pushed for every audio stream, decodable or not, to keep the two lists in step. The
            // move hands over the raw pointers; AudioDecoder has no destructor, so the local one
            // frees nothing.
            impl.audio.push_back(std::move(decoder));
        }
    }
    if (m_Video.streamIndex < 0 && m_Audio.empty())
    {
        error = "the movie holds no video or audio track";
        Close();
        return false;
    }
    return true;
}

// Reads until one packet has been queued, for whichever track it belongs to, and answers true.
// That need not be the caller's track, so callers repeat the call until their own queue holds
// something or it answers false.
bool MovieDemuxer::ReadPacketFor(int)
{
    Impl& impl = *m_Impl;
    if (impl.endOfFile)
        return false;
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return false;
    for (;;)
    {
        const int result = av_read_frame(impl.format, packet.get());
        if (result < 0)
        {
            impl.endOfFile = true;
            // A plain end of file is no error and leaves the message alone; callers tell the two
            // apart by it.
            if (result != AVERROR_EOF)
                m_LastError = "reading the movie failed (" + AvErrorText(result) + ")";
            return false;
        }
        const int index = packet->stream_index;
        if (index == m_Video.streamIndex && impl.videoCodec != nullptr)
        {
            impl.videoPackets.push_back(std::move(packet));
            // The 513th packet pushes out the oldest one, so a track left unread for long loses
            // its earliest part and not its latest.
            if (impl.videoPackets.size() > kMaxQueuedPackets)
                impl.videoPackets.pop_front();
            return true;
        }
        for (size_t t = 0; t < m_Audio.size(); ++t)
        {
            if (m_Audio[t].streamIndex == index && impl.audio[t].codec != nullptr)
            {
                impl.audio[t].packets.push_back(std::move(packet));
                if (impl.audio[t].packets.size() > kMaxQueuedPackets)
                    impl.audio[t].packets.pop_front();
                return true;
            }
        }
        // Nobody decodes this stream. The packet is emptied so that the next av_read_frame can
        // fill it again.
        av_packet_unref(packet.get());
    }
}

bool MovieDemuxer::NextVideoFrame(MovieVideoFrame& out)
{
    Impl& impl = *m_Impl;
    if (impl.videoCodec == nullptr || impl.videoDrained)
        return false;
    for (;;)
    {
        // The decoder is asked before it is fed, because one packet may yield several pictures or
        // none. AVERROR(EAGAIN) means that it needs another packet first.
        const int received = avcodec_receive_frame(impl.videoCodec, impl.frame);
        if (received == 0)
            break;
        if (received == AVERROR_EOF)
        {
            impl.videoDrained = true;
            return false;
        }
        if (received != AVERROR(EAGAIN))
        {
            m_LastError = "decoding the video failed (" + AvErrorText(received) + ")";
            return false;
        }
        // Audio packets met on the way go to their own queues and are there when NextAudioSamples
        // wants them.
        while (impl.videoPackets.empty() && ReadPacketFor(m_Video.streamIndex))
        {
        }
        if (impl.videoPackets.empty())
        {
            // The end of the file: the decoder gives out what it still holds.
            avcodec_send_packet(impl.videoCodec, nullptr);
            // After the null packet the decoder no longer answers EAGAIN: it returns its held
            // pictures one by one, then AVERROR_EOF, which sets videoDrained.
            continue;
        }
        PacketPtr packet = std::move(impl.videoPackets.front());
        impl.videoPackets.pop_front();
        const int sent = avcodec_send_packet(impl.videoCodec, packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN))
        {
            m_LastError = "decoding the video failed (" + AvErrorText(sent) + ")";
            return false;
        }
    }
    AVFrame* frame = impl.frame;
    // The size is checked again here because the decoded picture may differ from what the
    // container announced.
    const bool sane = frame->width > 0 && frame->height > 0 && static_cast<uint32_t>(frame->width) <= kMaxPictureSide &&
                      static_cast<uint32_t>(frame->height) <= kMaxPictureSide;
    if (!sane)
    {
        av_frame_unref(frame);
        m_LastError = "a decoded picture has an impossible size";
        return false;
    }
    // The context is reused while size and format stay the same and replaced when they change, so
    // the returned pointer must be stored. Source and target sizes are equal: only the pixel
    // format is converted.
    impl.scaler = sws_getCachedContext(impl.scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (impl.scaler == nullptr)
    {
        av_frame_unref(frame);
        m_LastError = "the picture format cannot be converted";
        return false;
    }
    out.width = static_cast<uint32_t>(frame->width);
    out.height = static_cast<uint32_t>(frame->height);
    // A 64 x 48 picture takes 12288 bytes in rows of 256. A caller that passes the same frame
    // again reuses its memory.
    out.bgra.resize(static_cast<size_t>(out.width) * out.height * 4);
    uint8_t* planes[4] = {out.bgra.data(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(out.width * 4), 0, 0, 0};
    sws_scale(impl.scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    const int64_t stamp = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    AVStream* stream = impl.format->streams[m_Video.streamIndex];
    // Times count from the stream's own start: with a time base of 1/1000, stamp 5000 and start
    // 1000 give 4.0 seconds. A picture without any timestamp gets 0.
    out.seconds = stamp != AV_NOPTS_VALUE ? static_cast<double>(stamp - (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0)) * av_q2d(stream->time_base) : 0.0;
    av_frame_unref(frame);
    return true;
}

bool MovieDemuxer::NextAudioSamples(size_t track, std::vector<float>& samples, double& startSeconds)
{
    Impl& impl = *m_Impl;
    if (track >= impl.audio.size() || impl.audio[track].codec == nullptr)
        return false;
    Impl::AudioDecoder& decoder = impl.audio[track];
    const MovieAudioTrackInfo& info = m_Audio[track];
    for (;;)
    {
        const int received = avcodec_receive_frame(decoder.codec, impl.frame);
        if (received == 0)
            break;
        // No flag like videoDrained is kept for audio: a drained decoder goes on answering
        // AVERROR_EOF until Seek flushes it.
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN))
        {
            m_LastError = "decoding the audio failed (" + AvErrorText(received) + ")";
            return false;
        }
        while (decoder.packets.empty() && ReadPacketFor(info.streamIndex))
        {
        }
        if (decoder.packets.empty())
        {
            avcodec_send_packet(decoder.codec, nullptr);
            continue;
        }
        PacketPtr packet = std::move(decoder.packets.front());
        decoder.packets.pop_front();
        const int sent = avcodec_send_packet(decoder.codec, packet.get());
        if (sent < 0 && sent != AVERROR(EAGAIN))
        {
            m_LastError = "decoding the audio failed (" + AvErrorText(sent) + ")";
            return false;
        }
    }
    AVFrame* frame = impl.frame;
    AVStream* stream = impl.format->streams[info.streamIndex];
    const int64_t stamp = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    startSeconds = stamp != AV_NOPTS_VALUE ? static_cast<double>(stamp) * av_q2d(stream->time_base) : 0.0;
    const int frames = frame->nb_samples;
    // The resampler was set up for one rate, so a frame with another rate cannot go through it.
    // The upper bound of 1048576 samples per channel limits how far the caller's vector can grow
    // in one call.
    if (frames <= 0 || frames > 1 << 20 || frame->sample_rate != decoder.codec->sample_rate)
    {
        av_frame_unref(frame);
        // An empty frame is not the end: the call answers true with nothing appended, and the
        // caller may simply ask again.
        return frames == 0;
    }
    const size_t before = samples.size();
    // Room for the whole frame behind what the caller already has: 1024 stereo frames add 2048
    // floats. The size is corrected below to what was really converted, or put back on failure.
    samples.resize(before + static_cast<size_t>(frames) * info.channels);
    uint8_t* output = reinterpret_cast<uint8_t*>(samples.data() + before);
    const int converted = swr_convert(decoder.resampler, &output, frames, const_cast<const uint8_t**>(frame->extended_data), frames);
    av_frame_unref(frame);
    if (converted < 0)
    {
        samples.resize(before);
        m_LastError = "converting the audio failed";
        return false;
    }
    samples.resize(before + static_cast<size_t>(converted) * info.channels);
    return true;
}

// Moves the shared read position for all tracks at once. When both attempts fail, the queues and
// decoders are left as they were.
bool MovieDemuxer::Seek(double seconds)
{
    Impl& impl = *m_Impl;
    if (impl.format == nullptr)
        return false;
    // Stream -1 below means that the time is in AV_TIME_BASE units: 2.5 seconds become 2500000.
    // Negative times are taken as 0.
    const int64_t target = static_cast<int64_t>(std::max(0.0, seconds) * AV_TIME_BASE);
    // The target is also the upper limit, so the seek never lands after it; the older backward
    // seek is the second try.
    const int result = avformat_seek_file(impl.format, -1, INT64_MIN, target, target, 0);
    if (result < 0 && av_seek_frame(impl.format, -1, target, AVSEEK_FLAG_BACKWARD) < 0)
    {
        m_LastError = "seeking failed (" + AvErrorText(result) + ")";
        return false;
    }
    // Queued packets belong to the old position and would be decoded ahead of the new ones.
    impl.videoPackets.clear();
    impl.endOfFile = false;
    impl.videoDrained = false;
    if (impl.videoCodec != nullptr)
        avcodec_flush_buffers(impl.videoCodec);
    for (Impl::AudioDecoder& decoder : impl.audio)
    {
        decoder.packets.clear();
        if (decoder.codec != nullptr)
            avcodec_flush_buffers(decoder.codec);
    }
    return true;
}
