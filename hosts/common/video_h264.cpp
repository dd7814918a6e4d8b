#include "hosts/common/video_h264.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <x264.h>
}

namespace host {
namespace {

constexpr int kMacroblock = 16;

// Settings for scaled-up pixel art, where the encoder's time goes on every frame whatever
// changed: the fastest analysis (whole-pixel motion, which also spares the half-pixel planes of
// every reference), with what pays for itself on flat colours and sharp edges put back
// (arithmetic coding, 8x8 transforms), a constant quantiser (no look-ahead pass over each frame)
// and five reference frames: these programs often return to a picture shown a few frames before,
// and an animation that steps through a cycle of five (stripes moving a pixel a frame across a
// pattern five pixels wide, a line climbing five rows) shows again exactly what it showed five
// frames before, which costs next to nothing to refer to and a great deal to code anew. No
// deblocking, no adaptive quantisation: both blur the pixels' edges. No B-frames: a macroblock
// marked unchanged is skipped only when the frame refers to the one before it.
constexpr const char* kSettings[][2] = {
    {"cabac", "1"}, {"8x8dct", "1"},       {"ref", "5"},
    {"subme", "0"}, {"bframes", "0"},      {"scenecut", "0"},
    {"qp", "30"},   {"rc-lookahead", "0"}, {"sync-lookahead", "0"}};

// A keyframe at most this many seconds of the clip after the one before, for seeking; and one
// wherever the whole frame changes (a new mode), which costs about as much as the frame would
// anyway. Frames come only with changes, and a keyframe of a detailed screen is as large as a
// few hundred frames of its animation: a count of frames would give a busy clip many.
constexpr int kKeyframeSeconds = 20;

}  // namespace

struct H264Encoder::State {
  ~State() {
    if (encoder != nullptr) {
      x264_encoder_close(encoder);
    }
  }
  void give(int bytes, const x264_nal_t* nals, const x264_picture_t& out, const Sink& sink) const {
    if (bytes <= 0) {
      return;
    }
    // The units of one frame lie one after another in the encoder's buffer.
    sink(Packet{nals[0].p_payload, bytes, out.i_pts, out.i_dts, out.b_keyframe != 0});
  }

  x264_t* encoder = nullptr;
  int width = 0;
  int height = 0;
  int width_in_blocks = 0;
  int height_in_blocks = 0;
  int time_base = 1;
  bool first = true;
  std::int64_t keyframe_pts = 0;  // of the last keyframe
};

H264Encoder::H264Encoder(int width, int height, int time_base, bool threads)
    : state_(std::make_unique<State>()) {
  x264_param_t param;
  if (x264_param_default_preset(&param, "ultrafast", nullptr) < 0) {
    error_ = "the H.264 encoder has no fast preset";
    return;
  }
  for (const auto& setting : kSettings) {
    x264_param_parse(&param, setting[0], setting[1]);
  }
  param.i_log_level = X264_LOG_NONE;
  param.i_threads = threads ? X264_THREADS_AUTO : 1;
  param.i_width = width;
  param.i_height = height;
  param.i_csp = X264_CSP_I420;
  param.b_vfr_input = 1;
  param.i_timebase_num = 1;
  param.i_timebase_den = static_cast<std::uint32_t>(time_base);
  param.i_fps_num = 70;
  param.i_fps_den = 1;
  param.i_keyint_max = X264_KEYINT_MAX_INFINITE;  // placed by encode() instead
  param.vui.i_sar_width = 1;
  param.vui.i_sar_height = 1;
  param.vui.b_fullrange = 0;
  param.vui.i_colorprim = 1;  // BT.709, as the frame's conversion
  param.vui.i_transfer = 1;
  param.vui.i_colmatrix = 1;
  param.analyse.b_mb_info = 1;
  // Units with their lengths in front (4 bytes), as MP4 stores them, in fragments too.
  param.b_annexb = 0;
  param.b_repeat_headers = 0;  // in the container's header instead
  if (x264_param_apply_profile(&param, "high") < 0) {
    error_ = "the H.264 encoder has no high profile";
    return;
  }
  state_->encoder = x264_encoder_open(&param);
  if (state_->encoder == nullptr) {
    error_ = "the H.264 encoder did not open";
    return;
  }
  state_->time_base = time_base;
  state_->width = width;
  state_->height = height;
  state_->width_in_blocks = (width + kMacroblock - 1) / kMacroblock;
  state_->height_in_blocks = (height + kMacroblock - 1) / kMacroblock;
  x264_nal_t* nals = nullptr;
  int count = 0;
  if (x264_encoder_headers(state_->encoder, &nals, &count) < 0) {
    error_ = "the H.264 encoder made no headers";
    return;
  }
  // The decoder configuration record MP4 keeps them in: the profile and level from the sequence
  // set, lengths of 4 bytes, one sequence and one picture parameter set, each after its length
  // in 2 bytes. The encoder's note of its own version and settings stays out.
  const x264_nal_t* sps = nullptr;
  const x264_nal_t* pps = nullptr;
  for (int i = 0; i < count; ++i) {
    if (nals[i].i_type == NAL_SPS) {
      sps = &nals[i];
    } else if (nals[i].i_type == NAL_PPS) {
      pps = &nals[i];
    }
  }
  constexpr int kLength = 4;  // in front of each unit, dropped here
  if (sps == nullptr || pps == nullptr || sps->i_payload < kLength + 4) {
    error_ = "the H.264 encoder made no parameter sets";
    return;
  }
  const std::uint8_t* sps_unit = sps->p_payload + kLength;
  const std::uint8_t* pps_unit = pps->p_payload + kLength;
  const int sps_size = sps->i_payload - kLength;
  const int pps_size = pps->i_payload - kLength;
  headers_ = {1, sps_unit[1], sps_unit[2], sps_unit[3], 0xFC | (kLength - 1), 0xE0 | 1};
  auto add = [this](const std::uint8_t* unit, int size) {
    headers_.push_back(static_cast<std::uint8_t>(size >> 8));
    headers_.push_back(static_cast<std::uint8_t>(size & 0xFF));
    headers_.insert(headers_.end(), unit, unit + size);
  };
  add(sps_unit, sps_size);
  headers_.push_back(1);
  add(pps_unit, pps_size);
}

H264Encoder::~H264Encoder() = default;

void H264Encoder::encode(const std::uint8_t* const planes[3], const int pitches[3],
                         std::int64_t pts, const std::vector<Rect>& changed, const Sink& sink) {
  State& s = *state_;
  // One flag a macroblock: unchanged unless a changed area touches it. Freed by the encoder when
  // it is done with the frame.
  const auto blocks = static_cast<std::size_t>(s.width_in_blocks * s.height_in_blocks);
  auto* info = static_cast<std::uint8_t*>(std::malloc(blocks));
  if (info == nullptr) {
    error_ = "out of memory";
    return;
  }
  const bool whole = std::any_of(changed.begin(), changed.end(), [&s](const Rect& area) {
    return area.x <= 0 && area.y <= 0 && area.x + area.width >= s.width &&
           area.y + area.height >= s.height;
  });
  const bool key =
      s.first || whole ||
      pts - s.keyframe_pts >= static_cast<std::int64_t>(kKeyframeSeconds) * s.time_base;
  if (key) {
    s.keyframe_pts = pts;
  }
  std::memset(info, s.first ? 0 : X264_MBINFO_CONSTANT, blocks);
  s.first = false;
  for (const Rect& area : changed) {
    const int x0 = std::max(area.x, 0) / kMacroblock;
    const int y0 = std::max(area.y, 0) / kMacroblock;
    const int x1 =
        std::min((area.x + area.width + kMacroblock - 1) / kMacroblock, s.width_in_blocks);
    const int y1 =
        std::min((area.y + area.height + kMacroblock - 1) / kMacroblock, s.height_in_blocks);
    for (int y = y0; y < y1; ++y) {
      std::memset(info + static_cast<std::ptrdiff_t>(y) * s.width_in_blocks + x0, 0,
                  static_cast<std::size_t>(std::max(x1 - x0, 0)));
    }
  }
  x264_picture_t in;
  x264_picture_init(&in);
  in.img.i_csp = X264_CSP_I420;
  in.img.i_plane = 3;
  for (int plane = 0; plane < 3; ++plane) {
    in.img.plane[plane] = const_cast<std::uint8_t*>(planes[plane]);
    in.img.i_stride[plane] = pitches[plane];
  }
  in.i_pts = pts;
  in.i_type = key ? X264_TYPE_IDR : X264_TYPE_AUTO;
  in.prop.mb_info = info;
  in.prop.mb_info_free = std::free;
  x264_picture_t out;
  x264_nal_t* nals = nullptr;
  int count = 0;
  const int bytes = x264_encoder_encode(s.encoder, &nals, &count, &in, &out);
  if (bytes < 0) {
    error_ = "the H.264 encoder failed";
    return;
  }
  s.give(bytes, nals, out, sink);
}

void H264Encoder::flush(const Sink& sink) {
  State& s = *state_;
  while (error_.empty() && x264_encoder_delayed_frames(s.encoder) > 0) {
    x264_picture_t out;
    x264_nal_t* nals = nullptr;
    int count = 0;
    const int bytes = x264_encoder_encode(s.encoder, &nals, &count, nullptr, &out);
    if (bytes < 0) {
      error_ = "the H.264 encoder failed";
      return;
    }
    s.give(bytes, nals, out, sink);
  }
}

}  // namespace host
