// The encoders and containers of video recordings: with video_h264.cpp the one part of the system
// that uses the FFmpeg libraries (and x264), built as a module that a host loads only when it
// records a video, so that a program that records none starts without them.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "hosts/common/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "hosts/common/video_file_io.h"
#include "hosts/common/video_frame.h"
#include "hosts/common/video_h264.h"
#include "hosts/common/video_recorder.h"
#include "pc/timing.h"

namespace host {
namespace {

// The video's time base is the sound's: a frame starts on the sample its picture was drawn at.
constexpr int kTimeBase = kVideoSampleRate;

std::string av_error(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct Codecs {
  const char* container;
  const char* video;
  const char* audio;
};

Codecs codecs_of(VideoFormat format) {
  switch (format) {
    case VideoFormat::mp4:
      return {"mp4", nullptr, "aac"};  // the video on the H.264 encoder of its own
    case VideoFormat::webm:
      return {"webm", "libvpx-vp9", "libopus"};
    case VideoFormat::mkv:
      return {"matroska", "ffv1", "flac"};
  }
  return {"mp4", nullptr, "aac"};
}

}  // namespace

class LibavVideo final : public VideoEncoder {
 public:
  LibavVideo(CaptureFile file, const VideoSettings& settings, int sample_rate);
  ~LibavVideo() override;
  void add_picture(const pc::Picture& picture, std::int64_t cycles) override;
  void add_samples(const std::int16_t* samples, std::size_t count) override;
  CaptureResult finish(std::int64_t end_cycles) override;
  const std::string& error() const override;
  std::int64_t frames() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct LibavVideo::State {
  State(CaptureFile capture, const VideoSettings& s)
      : file(std::move(capture)), settings(s), frame(s.width, s.height, s.scale) {}
  ~State() {
    close();
    swr_free(&resampler);
  }
  // Converts samples of the device's rate to the video's, onto the waiting samples.
  void resample(const std::int16_t* from, std::size_t count);

  void open();
  void open_video(const AVCodec* codec);
  void open_h264();
  void open_picture();
  void write_h264(const H264Encoder::Packet& out);
  void open_audio(const AVCodec* codec);
  void fail(const std::string& why);
  void fail_av(const char* what, int code);
  void close();
  void send_frame(std::int64_t duration);
  void send_audio(bool last);
  void encode(AVCodecContext* context, AVStream* stream, const AVFrame* input);

  CaptureFile file;
  VideoSettings settings;
  VideoFrame frame;
  std::string error;
  std::unique_ptr<VideoFileIo> file_io;

  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;    // the video's encoder, but for MP4's:
  std::unique_ptr<H264Encoder> h264;  // that one
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  bool header_written = false;

  bool pending = false;  // a frame waits for the next change, which decides its duration
  std::int64_t pending_pts = 0;
  std::int64_t last_pts = 0;  // of the frame sent last
  int pending_hz = 0;         // the waiting frame's refresh, in its mode's rate
  std::int64_t pending_refresh = 0;
  std::int64_t frames = 0;
  std::map<std::int64_t, std::int64_t> durations;  // by pts, for the packets the encoder gives
  std::vector<std::int16_t> samples;               // not yet a whole audio frame
  SwrContext* resampler = nullptr;                 // for samples of another rate
  std::int64_t samples_sent = 0;
};

void LibavVideo::State::fail(const std::string& why) {
  if (error.empty()) {
    error = file.path().string() + ": " + why;
    close();
    file.abandon();
  }
}

void LibavVideo::State::fail_av(const char* what, int code) {
  // A refused write says what the system said about it.
  const int write_errno = file_io ? file_io->write_errno() : 0;
  fail(write_errno != 0 ? std::strerror(write_errno) : std::string(what) + ": " + av_error(code));
}

void LibavVideo::State::close() {
  avcodec_free_context(&video);
  h264.reset();
  avcodec_free_context(&audio);
  av_frame_free(&picture);
  av_frame_free(&sound);
  av_packet_free(&packet);
  if (format != nullptr) {
    format->pb = nullptr;
    avformat_free_context(format);
    format = nullptr;
  }
  file_io.reset();
}

void LibavVideo::State::open() {
  if (!file.is_open()) {
    error = file.error();
    return;
  }
  // Failures come back as return codes, which the recording reports in its own words.
  av_log_set_level(AV_LOG_QUIET);
  // The stream's buffer is empty (nothing goes through it); the writer takes its descriptor.
  std::fflush(file.stream());
  file_io =
      std::make_unique<VideoFileIo>(::fileno(file.stream()), file.start_offset(), file.seekable());

  const Codecs names = codecs_of(settings.format);
  int code = avformat_alloc_output_context2(&format, nullptr, names.container, nullptr);
  if (code < 0) {
    fail_av("container", code);
    return;
  }
  if (!file_io->attach(format)) {
    fail("out of memory");
    return;
  }
  const bool readable = file_io->readable();
  const bool seekable = file_io->seekable();
  format->flags |= AVFMT_FLAG_BITEXACT | AVFMT_FLAG_CUSTOM_IO;

  const AVCodec* video_codec =
      names.video == nullptr ? nullptr : avcodec_find_encoder_by_name(names.video);
  const AVCodec* audio_codec = avcodec_find_encoder_by_name(names.audio);
  if ((video_codec == nullptr && names.video != nullptr) || audio_codec == nullptr) {
    fail(std::string("no ") + (audio_codec != nullptr ? names.video : names.audio) +
         " encoder in this system's libavcodec");
    return;
  }
  if (video_codec == nullptr) {
    open_h264();
  } else {
    open_video(video_codec);
  }
  if (!error.empty()) {
    return;
  }
  open_audio(audio_codec);
  if (!error.empty()) {
    return;
  }
  packet = av_packet_alloc();

  AVDictionary* options = nullptr;
  if (settings.format == VideoFormat::mp4 && (readable || !seekable)) {
    // The index goes to the front, which reads the file back; a pipe gets fragments instead. A
    // file open for writing only (standard output sent to a file) keeps it at the end: an empty
    // flags value would be refused.
    av_dict_set(&options, "movflags",
                readable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof", 0);
    if (!seekable) {
      // The muxer holds a fragment until it ends, and keyframes come seconds apart: a fragment
      // every two seconds besides keeps what waits small and lets the reader play as it comes.
      av_dict_set(&options, "frag_duration", "2000000", 0);  // microseconds
    }
  }
  code = avformat_write_header(format, &options);
  av_dict_free(&options);
  if (code < 0) {
    fail_av("header", code);
    return;
  }
  header_written = true;
}

void LibavVideo::State::open_video(const AVCodec* codec) {
  video = avcodec_alloc_context3(codec);
  video->width = settings.width;
  video->height = settings.height;
  video->time_base = {1, kTimeBase};
  video->framerate = {static_cast<int>(pc::kRefreshHz), 1};
  video->sample_aspect_ratio = {1, 1};
  video->flags |= AV_CODEC_FLAG_BITEXACT;
  video->thread_count = settings.threads ? 0 : 1;
  const bool lossless = settings.format == VideoFormat::mkv;
  video->pix_fmt = lossless ? AV_PIX_FMT_0RGB32 : AV_PIX_FMT_YUV420P;
  if (!lossless) {
    video->color_range = AVCOL_RANGE_MPEG;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
  }
  if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* options = nullptr;
  switch (settings.format) {
    case VideoFormat::mp4:
      break;  // not on libavcodec
    case VideoFormat::webm:
      av_dict_set(&options, "deadline", "realtime", 0);
      av_dict_set(&options, "cpu-used", "8", 0);
      av_dict_set(&options, "crf", "32", 0);
      av_dict_set(&options, "row-mt", "1", 0);
      av_dict_set(&options, "lag-in-frames", "0", 0);
      video->bit_rate = 0;
      video->gop_size = 2 * pc::kRefreshHz;
      break;
    case VideoFormat::mkv:
      av_dict_set(&options, "level", "3", 0);
      av_dict_set(&options, "slicecrc", "1", 0);
      video->gop_size = pc::kRefreshHz;
      break;
  }
  const int code = avcodec_open2(video, codec, &options);
  av_dict_free(&options);
  if (code < 0) {
    fail_av(codec->name, code);
    return;
  }
  video_stream = avformat_new_stream(format, nullptr);
  video_stream->time_base = video->time_base;
  avcodec_parameters_from_context(video_stream->codecpar, video);
  open_picture();
}

void LibavVideo::State::open_h264() {
  h264 =
      std::make_unique<H264Encoder>(settings.width, settings.height, kTimeBase, settings.threads);
  if (!h264->error().empty()) {
    fail(h264->error());
    return;
  }
  video_stream = avformat_new_stream(format, nullptr);
  video_stream->time_base = {1, kTimeBase};
  AVCodecParameters* par = video_stream->codecpar;
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = AV_CODEC_ID_H264;
  par->format = AV_PIX_FMT_YUV420P;
  par->width = settings.width;
  par->height = settings.height;
  par->sample_aspect_ratio = {1, 1};
  par->color_range = AVCOL_RANGE_MPEG;
  par->color_space = AVCOL_SPC_BT709;
  par->color_primaries = AVCOL_PRI_BT709;
  par->color_trc = AVCOL_TRC_BT709;
  par->profile = FF_PROFILE_H264_HIGH;
  const std::vector<std::uint8_t>& headers = h264->headers();
  par->extradata =
      static_cast<std::uint8_t*>(av_mallocz(headers.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (par->extradata == nullptr) {
    fail("out of memory");
    return;
  }
  std::memcpy(par->extradata, headers.data(), headers.size());
  par->extradata_size = static_cast<int>(headers.size());
  open_picture();
}

void LibavVideo::State::open_picture() {
  const bool lossless = settings.format == VideoFormat::mkv;
  picture = av_frame_alloc();
  picture->format = lossless ? AV_PIX_FMT_0RGB32 : AV_PIX_FMT_YUV420P;
  picture->width = settings.width;
  picture->height = settings.height;
  if (av_frame_get_buffer(picture, 0) < 0) {
    fail("out of memory");
    return;
  }
  const auto height = static_cast<std::size_t>(settings.height);
  if (lossless) {
    std::memset(picture->data[0], 0, static_cast<std::size_t>(picture->linesize[0]) * height);
  } else {
    // Black in limited range.
    std::memset(picture->data[0], 16, static_cast<std::size_t>(picture->linesize[0]) * height);
    for (int plane = 1; plane < 3; ++plane) {
      std::memset(picture->data[plane], 128,
                  static_cast<std::size_t>(picture->linesize[plane]) * (height / 2));
    }
  }
}

void LibavVideo::State::open_audio(const AVCodec* codec) {
  audio = avcodec_alloc_context3(codec);
  audio->sample_rate = kVideoSampleRate;
  av_channel_layout_default(&audio->ch_layout, 1);
  audio->time_base = {1, kVideoSampleRate};
  audio->flags |= AV_CODEC_FLAG_BITEXACT;
  audio->thread_count = 1;
  switch (settings.format) {
    case VideoFormat::mp4:
      audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
      audio->bit_rate = 128000;
      break;
    case VideoFormat::webm:
      audio->sample_fmt = AV_SAMPLE_FMT_S16;
      audio->bit_rate = 96000;
      break;
    case VideoFormat::mkv:
      audio->sample_fmt = AV_SAMPLE_FMT_S16;
      break;
  }
  if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* options = nullptr;
  if (settings.format == VideoFormat::mp4) {
    // The fast search of each band's quantiser, not the default two loops: a third of the
    // encoder's time, and closer to the speaker's samples (its clicks are not smeared into
    // noise the ear would not miss).
    av_dict_set(&options, "aac_coder", "fast", 0);
  }
  const int code = avcodec_open2(audio, codec, &options);
  av_dict_free(&options);
  if (code < 0) {
    fail_av(codec->name, code);
    return;
  }
  audio_stream = avformat_new_stream(format, nullptr);
  audio_stream->time_base = audio->time_base;
  avcodec_parameters_from_context(audio_stream->codecpar, audio);
  sound = av_frame_alloc();
  sound->format = audio->sample_fmt;
  sound->sample_rate = kVideoSampleRate;
  av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
  sound->nb_samples = audio->frame_size > 0 ? audio->frame_size : 4096;
  if (av_frame_get_buffer(sound, 0) < 0) {
    fail("out of memory");
  }
}

void LibavVideo::State::encode(AVCodecContext* context, AVStream* stream, const AVFrame* input) {
  int code = avcodec_send_frame(context, input);
  if (code < 0) {
    fail_av(context->codec->name, code);
    return;
  }
  while (error.empty()) {
    code = avcodec_receive_packet(context, packet);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
      return;
    }
    if (code < 0) {
      fail_av(context->codec->name, code);
      return;
    }
    if (context == video) {
      // Packets come in decoding order, the B-frames after the frame they refer to ahead.
      const auto found = durations.find(packet->pts);
      if (found != durations.end()) {
        packet->duration = found->second;
        durations.erase(found);
      }
    }
    if (context == audio && settings.format == VideoFormat::webm) {
      // Matroska takes the codec's delay off every audio timestamp as it reads them, while the
      // writer shifts all streams by it to make them non-negative: without this the pictures
      // would lag the sound by that delay (Opus: 6.5 ms).
      packet->pts += audio->initial_padding;
      packet->dts += audio->initial_padding;
    }
    av_packet_rescale_ts(packet, context->time_base, stream->time_base);
    packet->stream_index = stream->index;
    code = av_interleaved_write_frame(format, packet);
    if (code < 0) {
      fail_av("write", code);
      return;
    }
  }
}

void LibavVideo::State::send_frame(std::int64_t duration) {
  if (av_frame_make_writable(picture) < 0) {
    fail("out of memory");
    return;
  }
  const std::vector<Rect> changes = frame.take_changes();
  if (settings.format == VideoFormat::mkv) {
    for (const Rect& area : changes) {
      for (int row = area.y; row < area.y + area.height; ++row) {
        std::memcpy(picture->data[0] + static_cast<std::ptrdiff_t>(row) * picture->linesize[0] +
                        static_cast<std::ptrdiff_t>(area.x) * 4,
                    &frame.rgb()[static_cast<std::size_t>(row) * frame.width() + area.x],
                    static_cast<std::size_t>(area.width) * 4);
      }
    }
  } else {
    frame.to_yuv(changes, picture->data[0], picture->linesize[0], picture->data[1],
                 picture->data[2], picture->linesize[1]);
  }
  picture->pts = pending_pts;
  last_pts = pending_pts;
  durations[pending_pts] = duration;
  ++frames;
  if (h264) {
    const std::uint8_t* const planes[3] = {picture->data[0], picture->data[1], picture->data[2]};
    const int pitches[3] = {picture->linesize[0], picture->linesize[1], picture->linesize[2]};
    h264->encode(planes, pitches, pending_pts, changes,
                 [this](const H264Encoder::Packet& out) { write_h264(out); });
    if (!h264->error().empty()) {
      fail(h264->error());
    }
  } else {
    encode(video, video_stream, picture);
  }
}

void LibavVideo::State::write_h264(const H264Encoder::Packet& out) {
  if (!error.empty()) {
    return;
  }
  av_packet_unref(packet);
  if (av_new_packet(packet, out.size) < 0) {
    fail("out of memory");
    return;
  }
  std::memcpy(packet->data, out.data, static_cast<std::size_t>(out.size));
  packet->pts = out.pts;
  packet->dts = out.dts;
  packet->flags = out.key ? AV_PKT_FLAG_KEY : 0;
  const auto found = durations.find(out.pts);
  if (found != durations.end()) {
    packet->duration = found->second;
    durations.erase(found);
  }
  av_packet_rescale_ts(packet, {1, kTimeBase}, video_stream->time_base);
  packet->stream_index = video_stream->index;
  const int code = av_interleaved_write_frame(format, packet);
  if (code < 0) {
    fail_av("write", code);
  }
}

void LibavVideo::State::resample(const std::int16_t* from, std::size_t count) {
  const int room = swr_get_out_samples(resampler, static_cast<int>(count));
  const std::size_t at = samples.size();
  samples.resize(at + static_cast<std::size_t>(std::max(room, 0)));
  auto* to = reinterpret_cast<std::uint8_t*>(samples.data() + at);
  const auto* in = reinterpret_cast<const std::uint8_t*>(from);
  const int made =
      swr_convert(resampler, &to, room, count > 0 ? &in : nullptr, static_cast<int>(count));
  samples.resize(at + static_cast<std::size_t>(std::max(made, 0)));
}

void LibavVideo::State::send_audio(bool last) {
  const auto size = static_cast<std::size_t>(sound->nb_samples);
  std::size_t used = 0;
  while (error.empty() && (samples.size() - used >= size || (last && used < samples.size()))) {
    const std::size_t count = std::min(size, samples.size() - used);
    if (av_frame_make_writable(sound) < 0) {
      fail("out of memory");
      return;
    }
    // A short last frame where the encoder takes one, silence after the end where not.
    const bool small_last = (audio->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME |
                                                           AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
    const std::size_t frame_samples = count < size && small_last ? count : size;
    sound->nb_samples = static_cast<int>(frame_samples);
    for (std::size_t i = 0; i < frame_samples; ++i) {
      const std::int16_t sample = i < count ? samples[used + i] : 0;
      if (audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        reinterpret_cast<float*>(sound->data[0])[i] = static_cast<float>(sample) / 32768.0F;
      } else {
        reinterpret_cast<std::int16_t*>(sound->data[0])[i] = sample;
      }
    }
    sound->pts = samples_sent;
    samples_sent += static_cast<std::int64_t>(frame_samples);
    used += count;
    encode(audio, audio_stream, sound);
    sound->nb_samples = static_cast<int>(size);
  }
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(used));
}

LibavVideo::LibavVideo(CaptureFile file, const VideoSettings& settings, int sample_rate)
    : state_(std::make_unique<State>(std::move(file), settings)) {
  state_->open();
  if (sample_rate != kVideoSampleRate && sample_rate > 0 && state_->error.empty()) {
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&state_->resampler, &mono, AV_SAMPLE_FMT_S16, kVideoSampleRate, &mono,
                            AV_SAMPLE_FMT_S16, sample_rate, 0, nullptr) < 0 ||
        swr_init(state_->resampler) < 0) {
      state_->fail("cannot convert the sound's rate");
    }
  }
}

LibavVideo::~LibavVideo() = default;

void LibavVideo::add_picture(const pc::Picture& picture, std::int64_t cycles) {
  State& s = *state_;
  if (!s.error.empty()) {
    return;
  }
  const std::int64_t at = std::max<std::int64_t>(cycles, 0);
  const int hz = refresh_hz_for(picture.width, picture.height);
  const std::int64_t refresh = at * hz / pc::kPitHz;
  const std::int64_t pts = (at * kTimeBase + pc::kPitHz / 2) / pc::kPitHz;
  if (!s.frame.changes(picture)) {
    return;  // the frame shown goes on
  }
  const bool same_refresh = s.pending && hz == s.pending_hz && refresh == s.pending_refresh;
  if (s.pending && !same_refresh) {
    s.send_frame(std::max<std::int64_t>(pts - s.pending_pts, 1));
    s.pending = false;
  }
  s.frame.update(picture);
  // The first frame starts the clip; the others when their picture was drawn, never on the
  // sample of the frame before. A later picture of the same refresh takes the frame over.
  if (!s.pending || s.frames > 0) {
    s.pending_pts = s.frames == 0 ? 0 : std::max(pts, s.last_pts + 1);
  }
  s.pending = true;
  s.pending_hz = hz;
  s.pending_refresh = refresh;
}

void LibavVideo::add_samples(const std::int16_t* samples, std::size_t count) {
  State& s = *state_;
  if (!s.error.empty() || count == 0) {
    return;
  }
  if (s.resampler == nullptr) {
    s.samples.insert(s.samples.end(), samples, samples + count);
  } else {
    s.resample(samples, count);
  }
  s.send_audio(false);
}

CaptureResult LibavVideo::finish(std::int64_t end_cycles) {
  State& s = *state_;
  if (s.error.empty() && s.frames == 0 && !s.pending) {
    s.fail("no picture to record");
  }
  if (s.error.empty()) {
    const std::int64_t end =
        (std::max<std::int64_t>(end_cycles, 0) * kTimeBase + pc::kPitHz / 2) / pc::kPitHz;
    if (s.pending) {
      s.send_frame(std::max<std::int64_t>(end - s.pending_pts, 1));
      s.pending = false;
    }
  }
  if (s.error.empty()) {
    if (s.resampler != nullptr) {
      s.resample(nullptr, 0);  // what the converter holds back
    }
    s.send_audio(true);
  }
  if (s.error.empty()) {
    if (s.h264) {
      s.h264->flush([&s](const H264Encoder::Packet& out) { s.write_h264(out); });
      if (!s.h264->error().empty()) {
        s.fail(s.h264->error());
      }
    } else {
      s.encode(s.video, s.video_stream, nullptr);
    }
  }
  if (s.error.empty()) {
    s.encode(s.audio, s.audio_stream, nullptr);
  }
  if (s.error.empty()) {
    const int code = av_write_trailer(s.format);
    if (code >= 0) {
      avio_flush(s.format->pb);
    }
    if (code < 0 || s.format->pb->error < 0) {
      s.fail_av("trailer", code < 0 ? code : s.format->pb->error);
    }
  }
  if (!s.error.empty()) {
    return {{}, s.error};
  }
  s.close();
  CaptureResult result = s.file.commit();
  if (!result.error.empty()) {
    s.error = result.error;
  }
  return result;
}

const std::string& LibavVideo::error() const { return state_->error; }
std::int64_t LibavVideo::frames() const { return state_->frames; }

}  // namespace host

extern "C" host::VideoEncoder* fendrak_open_video_encoder(host::CaptureFile* file,
                                                          const host::VideoSettings* settings,
                                                          int sample_rate) {
  return new host::LibavVideo(std::move(*file), *settings, sample_rate);
}
