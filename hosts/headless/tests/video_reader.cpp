/*
 * Reads a media file back into one VideoClip that tests can compare with what was recorded. The
 * streams' parameters are noted first and a decoder is opened where libavcodec has one. Then
 * packets are read in file order, video packets are logged as stored, and each packet's decoded
 * output is drained at once into the clip's frames or samples. At the end the decoders are flushed
 * for output they still hold. Times are in seconds from the container's start time, so pictures
 * and sound share one scale.
 */
#include "hosts/headless/tests/video_reader.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace testing {
namespace {

// Appends a frame even when pixels are not wanted, so that frame counts and times can still be
// tested at little cost in memory.
void keep_frame(const AVFrame* frame, double time, bool keep_pixels, VideoClip& clip) {
  VideoClip::Frame out;
  out.time = time;
  if (keep_pixels) {
    const bool rgb = frame->format == AV_PIX_FMT_0RGB32 || frame->format == AV_PIX_FMT_RGB32;
    out.pixels.resize(static_cast<std::size_t>(frame->width) * frame->height);
    for (int y = 0; y < frame->height; ++y) {
      // Rows lie linesize bytes apart, which may exceed the visible width because of padding; the
      // output is packed without gaps. The signed offset also copes with a negative linesize.
      const std::uint8_t* row =
          frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
      for (int x = 0; x < frame->width; ++x) {
        std::uint32_t value = 0;
        if (rgb) {
          // Both RGB formats are 32-bit words in the machine's own byte order, so copying the word
          // whole gives the colour on any machine. The mask drops the top byte, which is alpha or
          // unused.
          std::memcpy(&value, row + x * 4, 4);
          value &= 0xFFFFFF;
        } else {
          // In planar YUV the first plane is luma, one byte a pixel at 8 bits; the chroma planes
          // are not looked at.
          value = row[x];
        }
        out.pixels[static_cast<std::size_t>(y) * frame->width + x] = value;
      }
    }
  }
  clip.frames.push_back(std::move(out));
}

// Converts to 16 bits from the first data plane only. The index counts samples per channel, so
// packed formats are read correctly for mono sound.
void keep_samples(const AVFrame* frame, VideoClip& clip) {
  for (int i = 0; i < frame->nb_samples; ++i) {
    std::int16_t sample = 0;
    switch (frame->format) {
      case AV_SAMPLE_FMT_S16:
      case AV_SAMPLE_FMT_S16P:
        sample = reinterpret_cast<const std::int16_t*>(frame->data[0])[i];
        break;
      case AV_SAMPLE_FMT_S32:
      case AV_SAMPLE_FMT_S32P:
        // Keeps the upper half of the sample: 0x12345678 becomes 0x1234.
        sample = static_cast<std::int16_t>(
            reinterpret_cast<const std::int32_t*>(frame->data[0])[i] >> 16);
        break;
      case AV_SAMPLE_FMT_FLT:
      case AV_SAMPLE_FMT_FLTP: {
        // Full scale is 1.0, so 0.5 becomes 16384. The clamp below is needed because 1.0 gives
        // 32768, one more than 16 bits can hold.
        const float f = reinterpret_cast<const float*>(frame->data[0])[i] * 32768.0F;
        sample =
            static_cast<std::int16_t>(std::lround(std::fmax(-32768.0F, std::fmin(32767.0F, f))));
        break;
      }
      default:
        break;
    }
    clip.samples.push_back(sample);
  }
}

}  // namespace

VideoClip read_video(const std::filesystem::path& path, bool keep_pixels) {
  VideoClip clip;
  AVFormatContext* format = nullptr;
  // A failed open leaves the context null, and closing null is harmless, so one error path serves
  // both calls.
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format, nullptr) < 0) {
    clip.error = "cannot open " + path.string();
    avformat_close_input(&format);
    return clip;
  }
  clip.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
  // Indexed by stream number; an entry stays null where no decoder exists, and later loops skip
  // it.
  std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* p = format->streams[i]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(p->codec_id);
    if (codec == nullptr) {
      continue;
    }
    decoders[i] = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoders[i], p);
    // The decoder moves a frame's time past the samples it drops at the start only if it knows
    // the stream's time base.
    decoders[i]->pkt_timebase = format->streams[i]->time_base;
    avcodec_open2(decoders[i], codec, nullptr);
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
      clip.video_codec = avcodec_get_name(p->codec_id);
      clip.width = p->width;
      clip.height = p->height;
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
      clip.audio_codec = avcodec_get_name(p->codec_id);
      clip.sample_rate = p->sample_rate;
      clip.channels = p->ch_layout.nb_channels;
    }
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Times from the clip's start: a container may shift every stream to make room for an audio
  // codec's delay.
  const double start = format->start_time == AV_NOPTS_VALUE
                           ? 0
                           : static_cast<double>(format->start_time) / AV_TIME_BASE;
  // Takes frames until the decoder wants more input or has ended. One packet may yield no frame or
  // several, so this cannot be a single call.
  const auto drain = [&](unsigned stream) {
    AVCodecContext* d = decoders[stream];
    while (avcodec_receive_frame(d, frame) == 0) {
      // Ticks times the time base gives seconds: tick 1500 at 1/1000 with a start of 0.5 is 1.0.
      const double time = static_cast<double>(frame->best_effort_timestamp) *
                              av_q2d(format->streams[stream]->time_base) -
                          start;
      if (d->codec_type == AVMEDIA_TYPE_VIDEO) {
        clip.pixel_format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
        keep_frame(frame, time, keep_pixels, clip);
      } else {
        // Only the first audio frame to arrive sets the start, while no samples are kept yet.
        if (clip.samples.empty()) {
          clip.audio_start = time;
        }
        keep_samples(frame, clip);
      }
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    const auto stream = static_cast<unsigned>(packet->stream_index);
    const AVStream* s = format->streams[stream];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      // Logged before decoding, so packet sizes and key flags are there even if the codec has no
      // decoder.
      clip.video_packets.push_back({static_cast<double>(packet->pts) * av_q2d(s->time_base) - start,
                                    packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0});
    }
    if (decoders[stream] != nullptr && avcodec_send_packet(decoders[stream], packet) >= 0) {
      drain(stream);
    }
    av_packet_unref(packet);
  }
  for (unsigned i = 0; i < decoders.size(); ++i) {
    if (decoders[i] != nullptr) {
      // A null packet tells the decoder that the stream has ended, which releases frames held back
      // for reordering or delay.
      avcodec_send_packet(decoders[i], nullptr);
      drain(i);
      avcodec_free_context(&decoders[i]);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  // Closed last, since draining still reads the streams' time bases.
  avformat_close_input(&format);
  return clip;
}

}  // namespace testing
