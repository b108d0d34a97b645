/*
 * Encodes a QuickTime movie with FFmpeg, Motion-JPEG pictures and optional 16-bit PCM sound, from
 * callbacks that draw pixels and fill samples. WriteMovie checks the description, and
 * WriteMovieInto sets up the encoders, writes the header, feeds one block of sound and one picture
 * per step, drains the encoders and writes the trailer. MovieOutput owns the FFmpeg objects they
 * share, so an early return needs no clean-up of them. IntroMovieDescription supplies a ready
 * description of a short title movie.
 */
#include "DataBuilder/MovieWriter.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace
{
std::string AvText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Owns what one movie needs from FFmpeg. The streams belong to the format context and are freed
// with it, so they are not freed separately. Members may still be null when the set-up stops
// early, which the FFmpeg free functions accept.
struct MovieOutput
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;

    ~MovieOutput()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(scaler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr)
        {
            // Freeing the format context does not close the file behind pb, so it is closed first,
            // while the context still points to it.
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends a frame (null: the end) and writes every packet the encoder gives back.
    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* input, std::string& error)
    {
        // One frame in may give no packet, one or several, so packets are received until the
        // encoder wants more input (EAGAIN) or is drained (EOF). Both are normal ends.
        int result = avcodec_send_frame(codec, input);
        if (result < 0)
        {
            error = "encoding failed (" + AvText(result) + ")";
            return false;
        }
        for (;;)
        {
            result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
            {
                error = "encoding failed (" + AvText(result) + ")";
                return false;
            }
            // The encoder stamps packets in its own time base, while the muxer may have changed
            // the stream's when the header was written. Picture 3 at 1/30 becomes 1536 in a stream
            // counting 1/15360.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so the same one
            // can be received into again. It may hold packets back to interleave sound and
            // pictures by time.
            result = av_interleaved_write_frame(format, packet);
            if (result < 0)
            {
                error = "writing failed (" + AvText(result) + ")";
                return false;
            }
        }
    }
};

// The order matters: both streams must exist before the header, the header must precede the first
// packet, and the trailer must follow the last. On false the error is filled and the file may be
// incomplete.
bool WriteMovieInto(const std::string& path, const MovieDescription& movie, MovieOutput& out, std::string& error)
{
    int result = avformat_alloc_output_context2(&out.format, nullptr, "mov", path.c_str());
    if (result < 0 || out.format == nullptr)
    {
        error = "no QuickTime muxer (" + AvText(result) + ")";
        return false;
    }
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (videoCodec == nullptr)
    {
        error = "FFmpeg has no Motion-JPEG encoder";
        return false;
    }
    out.videoStream = avformat_new_stream(out.format, nullptr);
    out.video = avcodec_alloc_context3(videoCodec);
    out.packet = av_packet_alloc();
    out.frame = av_frame_alloc();
    if (out.videoStream == nullptr || out.video == nullptr || out.packet == nullptr || out.frame == nullptr)
    {
        error = "out of memory";
        return false;
    }
    out.video->width = static_cast<int>(movie.width);
    out.video->height = static_cast<int>(movie.height);
    // One tick is one picture, so a picture's timestamp is simply its index.
    out.video->time_base = AVRational{1, static_cast<int>(movie.framesPerSecond)};
    out.video->framerate = AVRational{static_cast<int>(movie.framesPerSecond), 1};
    out.video->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // Asks for a constant quantiser instead of a bit rate. Quality is that quantiser, so a lower
    // number gives better pictures and larger files; setting qmin and qmax to the same value
    // leaves the encoder no room to vary it.
    out.video->flags |= AV_CODEC_FLAG_QSCALE;
    out.video->global_quality = FF_QP2LAMBDA * movie.quality;
    out.video->qmin = out.video->qmax = movie.quality;
    // Such a container keeps codec headers in its own header rather than in the packets; the
    // encoder must know this before it is opened.
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
        out.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    result = avcodec_open2(out.video, videoCodec, nullptr);
    if (result < 0)
    {
        error = "the Motion-JPEG encoder refused the settings (" + AvText(result) + ")";
        return false;
    }
    // Copied after opening, because the encoder may fill in parameters while it opens. The muxer
    // describes the stream from this copy.
    avcodec_parameters_from_context(out.videoStream->codecpar, out.video);
    out.videoStream->time_base = out.video->time_base;
    out.videoStream->avg_frame_rate = out.video->framerate;

    if (movie.audioChannels > 0)
    {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        out.audioStream = avformat_new_stream(out.format, nullptr);
        out.audio = audioCodec != nullptr ? avcodec_alloc_context3(audioCodec) : nullptr;
        if (out.audioStream == nullptr || out.audio == nullptr)
        {
            error = "no 16-bit PCM encoder";
            return false;
        }
        out.audio->sample_rate = static_cast<int>(movie.audioSampleRate);
        out.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&out.audio->ch_layout, movie.audioChannels);
        // One tick is one sample frame, so sound timestamps count samples per channel.
        out.audio->time_base = AVRational{1, static_cast<int>(movie.audioSampleRate)};
        result = avcodec_open2(out.audio, audioCodec, nullptr);
        if (result < 0)
        {
            error = "the PCM encoder refused the settings (" + AvText(result) + ")";
            return false;
        }
        avcodec_parameters_from_context(out.audioStream->codecpar, out.audio);
        out.audioStream->time_base = out.audio->time_base;
    }

    result = avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0)
    {
        error = "cannot create '" + path + "' (" + AvText(result) + ")";
        return false;
    }
    result = avformat_write_header(out.format, nullptr);
    if (result < 0)
    {
        error = "writing the header failed (" + AvText(result) + ")";
        return false;
    }
    out.headerWritten = true;

    // Tightly packed rows of three bytes a pixel: 320 by 180 takes 172800 bytes.
    std::vector<uint8_t> rgb(static_cast<size_t>(movie.width) * movie.height * 3);
    out.scaler = sws_getContext(out.video->width, out.video->height, AV_PIX_FMT_RGB24, out.video->width, out.video->height,
                                AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    out.frame->format = AV_PIX_FMT_YUVJ420P;
    out.frame->width = out.video->width;
    out.frame->height = out.video->height;
    if (out.scaler == nullptr || av_frame_get_buffer(out.frame, 0) < 0)
    {
        error = "out of memory";
        return false;
    }
    // Sound goes in blocks of one picture's length, written before the picture they start with.
    const uint32_t samplesPerFrame = movie.audioChannels > 0 ? movie.audioSampleRate / movie.framesPerSecond : 0;
    // At 48000 Hz and 30 pictures a second a block is 1600 sample frames, or 3200 floats in
    // stereo.
    std::vector<float> sound(static_cast<size_t>(samplesPerFrame) * movie.audioChannels);
    AVFrame* audioFrame = nullptr;
    if (movie.audioChannels > 0)
    {
        audioFrame = av_frame_alloc();
        if (audioFrame == nullptr)
        {
            error = "out of memory";
            return false;
        }
        // Format, sample count and channel layout must be set before av_frame_get_buffer, which
        // works out the buffer size from them.
        audioFrame->format = AV_SAMPLE_FMT_S16;
        audioFrame->nb_samples = static_cast<int>(samplesPerFrame);
        audioFrame->sample_rate = out.audio->sample_rate;
        av_channel_layout_copy(&audioFrame->ch_layout, &out.audio->ch_layout);
        if (av_frame_get_buffer(audioFrame, 0) < 0)
        {
            av_frame_free(&audioFrame);
            error = "out of memory";
            return false;
        }
    }
    // From here the sound frame is freed on every return. With no sound the pointer is null and
    // the deleter is not called.
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> audioOwner(audioFrame, [](AVFrame* f) { av_frame_free(&f); });
    for (uint32_t index = 0; index < movie.frameCount; ++index)
    {
        if (audioFrame != nullptr)
        {
            const uint64_t first = static_cast<uint64_t>(index) * samplesPerFrame;
            // Cleared for each block, so a description without makeSound gives silence and a
            // callback may leave samples untouched.
            std::fill(sound.begin(), sound.end(), 0.0f);
            if (movie.makeSound)
                movie.makeSound(first, samplesPerFrame, sound.data());
            // The encoder may still hold a reference to the buffer of the last frame; this gives
            // the frame a buffer of its own before it is overwritten.
            if (av_frame_make_writable(audioFrame) < 0)
            {
                error = "out of memory";
                return false;
            }
            int16_t* samples = reinterpret_cast<int16_t*>(audioFrame->data[0]);
            for (size_t s = 0; s < sound.size(); ++s)
            {
                // Clamping first keeps the scaled value inside 16 bits: 1.5 becomes 1.0 and then
                // 32767, and -1.0 becomes -32767.
                const float clamped = sound[s] < -1.0f ? -1.0f : (sound[s] > 1.0f ? 1.0f : sound[s]);
                samples[s] = static_cast<int16_t>(std::lrint(clamped * 32767.0f));
            }
            audioFrame->pts = static_cast<int64_t>(first);
            if (!out.Encode(out.audio, out.audioStream, audioFrame, error))
                return false;
        }
        // The callback starts from a black picture, not from the previous one.
        std::fill(rgb.begin(), rgb.end(), 0);
        movie.drawFrame(index, movie.width, movie.height, rgb.data());
        if (av_frame_make_writable(out.frame) < 0)
        {
            error = "out of memory";
            return false;
        }
        const uint8_t* source[1] = {rgb.data()};
        // Rows follow one another without padding, as drawFrame receives no stride and must assume
        // the same.
        const int stride[1] = {static_cast<int>(movie.width * 3)};
        sws_scale(out.scaler, source, stride, 0, out.video->height, out.frame->data, out.frame->linesize);
        out.frame->pts = index;
        if (!out.Encode(out.video, out.videoStream, out.frame, error))
            return false;
    }
    // A null frame tells the encoder that no more input comes, and the packets it held back are
    // written. Both encoders must be drained before the trailer.
    if (!out.Encode(out.video, out.videoStream, nullptr, error))
        return false;
    if (out.audio != nullptr && !out.Encode(out.audio, out.audioStream, nullptr, error))
        return false;
    // The trailer writes the index that locates the samples; without it a QuickTime file cannot be
    // played.
    result = av_write_trailer(out.format);
    if (result < 0)
    {
        error = "writing the index failed (" + AvText(result) + ")";
        return false;
    }
    return true;
}

// A 5x7 font of the capitals and digits the intro's title uses.
const char* Glyph(char c)
{
    // Each glyph is 35 characters, seven rows of five from the top, with 1 for a lit cell. T
    // starts with 11111, its bar, and goes on with 00100, its stem. Other characters give null,
    // which the caller draws as a gap.
    switch (c)
    {
        case 'T': return "11111001000010000100001000010000100";
        case 'E': return "11111100001000011110100001000011111";
        case 'V': return "10001100011000110001100010101000100";
        case 'R': return "11110100011000111110101001001010001";
        case 'A': return "01110100011000111111100011000110001";
        default: return nullptr;
    }
}
}

bool WriteMovie(const std::string& path, const MovieDescription& movie, std::string& error)
{
    // Sizes must be even because the 4:2:0 pixel format stores colour at half the width and half
    // the height.
    if (movie.width == 0 || movie.height == 0 || movie.width % 2 != 0 || movie.height % 2 != 0 || movie.width > 4096 || movie.height > 4096)
    {
        error = "a movie's picture needs an even width and height from 2 to 4096";
        return false;
    }
    if (movie.frameCount == 0 || movie.framesPerSecond == 0 || movie.framesPerSecond > 240 || !movie.drawFrame)
    {
        error = "a movie needs frames, a frame rate from 1 to 240 and a picture for each frame";
        return false;
    }
    // Zero channels means a movie without sound, and the sample rate is then not looked at.
    if (movie.audioChannels > 8 || (movie.audioChannels > 0 && (movie.audioSampleRate < 8000 || movie.audioSampleRate > 192000)))
    {
        error = "a movie's sound needs 1 to 8 channels at 8000 to 192000 samples a second";
        return false;
    }
    // This setting holds for the whole process, so FFmpeg stays quiet after the call as well;
    // errors reach the caller through the error text.
    av_log_set_level(AV_LOG_QUIET);
    bool written = false;
    {
        // The inner scope ends the output's life, and so closes the file, before a failed movie is
        // removed below.
        MovieOutput out;
        written = WriteMovieInto(path, movie, out, error);
    }
    if (!written)
        std::remove(path.c_str());
    return written;
}

// Describes three seconds, 90 pictures at 30 a second. The callbacks capture nothing and work from
// the frame or sample number alone, so the description can be copied and outlive this call.
MovieDescription IntroMovieDescription()
{
    MovieDescription movie;
    movie.width = 320;
    movie.height = 180;
    movie.framesPerSecond = 30;
    movie.frameCount = 90;
    movie.quality = 3;
    movie.drawFrame = [](uint32_t frame, uint32_t width, uint32_t height, uint8_t* rgb)
    {
        const float t = static_cast<float>(frame) / 90.0f;
        for (uint32_t y = 0; y < height; ++y)
        {
            for (uint32_t x = 0; x < width; ++x)
            {
                uint8_t* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
                // A bright band moves from left to right with t. Its glow falls evenly from 1 at
                // the centre to 0 at 0.15 of the width: in frame 45 it is centred on x = 160 of
                // 320, and at x = 184 the distance is 0.075, the glow 0.5 and the red 120. The
                // sums stay below 255, so the casts do not overflow.
                const float band = std::fabs(static_cast<float>(x) / width - t);
                const float glow = band < 0.15f ? 1.0f - band / 0.15f : 0.0f;
                p[0] = static_cast<uint8_t>(20 + 200 * glow);
                p[1] = static_cast<uint8_t>(30 + 80 * glow + 60.0f * y / height);
                p[2] = static_cast<uint8_t>(70 + 120.0f * (1.0f - static_cast<float>(y) / height));
            }
        }
        // The title, fading in over the first second, 6 pixels a font cell.
        const char* title = "TEVRA";
        const int cell = 6;
        // Five letters, each five cells wide plus one cell of gap, without the last gap: 5 * 36 -
        // 6 = 174 pixels. At 320 by 180 the title starts at x = 73, y = 69. The leading 5 is the
        // title's length and must change with it.
        const int textWidth = 5 * (5 * cell + cell) - cell;
        const int left = static_cast<int>(width) / 2 - textWidth / 2;
        const int top = static_cast<int>(height) / 2 - 7 * cell / 2;
        const float fade = frame < 30 ? static_cast<float>(frame) / 30.0f : 1.0f;
        for (int letter = 0; title[letter] != 0; ++letter)
        {
            const char* glyph = Glyph(title[letter]);
            for (int row = 0; row < 7 && glyph != nullptr; ++row)
                for (int column = 0; column < 5; ++column)
                {
                    if (glyph[row * 5 + column] != '1')
                        continue;
                    for (int dy = 0; dy < cell; ++dy)
                        for (int dx = 0; dx < cell; ++dx)
                        {
                            // Letters are six cells apart, 36 pixels, so the second one starts at
                            // x = 109. Pixels outside the picture are skipped, which lets the
                            // callback draw at sizes too small for the title.
                            const int x = left + letter * 6 * cell + column * cell + dx;
                            const int y = top + row * cell + dy;
                            if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height))
                                continue;
                            uint8_t* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
                            // Blends towards a near-white 250 over the background: a value of 70
                            // at half fade becomes 160, and at fade 0 it stays as it was.
                            for (int c = 0; c < 3; ++c)
                                p[c] = static_cast<uint8_t>(p[c] + (250 - p[c]) * fade);
                        }
                }
        }
    };
    movie.audioChannels = 2;
    movie.audioSampleRate = 48000;
    movie.makeSound = [](uint64_t first, uint32_t count, float* out)
    {
        static const float kNotes[3] = {220.0f, 277.18f, 329.63f};
        for (uint32_t i = 0; i < count; ++i)
        {
            // Time comes from the absolute sample number, so the waves run on without a click
            // between blocks. The 48000 must match audioSampleRate, or the pitch and timing shift.
            const double t = static_cast<double>(first + i) / 48000.0;
            float value = 0.0f;
            for (int n = 0; n < 3; ++n)
                if (t >= n * 0.6)
                    value += 0.12f * static_cast<float>(std::sin(2.0 * M_PI * kNotes[n] * t));
            // Full volume until 2.5 seconds, then an even fade, 0.5 at 2.75, that reaches zero at
            // 3.0 as the pictures end.
            const float envelope = t > 2.5 ? static_cast<float>(std::max(0.0, 1.0 - (t - 2.5) * 2.0)) : 1.0f;
            out[i * 2] = value * envelope;
            out[i * 2 + 1] = value * envelope;
        }
    };
    return movie;
}
