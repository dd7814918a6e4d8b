/*
 * Draws a picture and its overlay through an SDL renderer. A draw computes the box and overlay
 * pieces, uploads what changed into a texture kept between draws, and goes on to clear, scale,
 * blend and present only if something differs. Both kept textures are made on demand, and a null
 * pointer is the sign to build one again, which lost() relies on.
 */
#include "hosts/sdl/gpu_canvas.h"

#include <algorithm>

#include "hosts/common/scaler.h"

namespace host::sdl {
namespace {

// Nulls the caller's pointer, so a second call does nothing and the next draw sees that the
// texture is gone.
void destroy(SDL_Texture*& texture) {
  if (texture != nullptr) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
}

// Rounds box / picture up, so the enlarged picture covers the box unless the texture limit caps
// it. With box 1000, picture 320 and limit 4096, 1319 / 320 gives 4, under the cap of 12: 1280
// pixels are then filtered down to 1000.
int whole_factor(int box, int picture, int largest) {
  const int factor = std::max(1, (box + picture - 1) / picture);
  return std::max(1, std::min(factor, largest / picture));
}

}  // namespace

GpuCanvas::GpuCanvas(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_GetRendererInfo(renderer_, &info_);
}

GpuCanvas::~GpuCanvas() {
  // Destroying the renderer frees its textures too, so they must go first.
  destroy(enlarged_);
  destroy(picture_);
  SDL_DestroyRenderer(renderer_);
}

void GpuCanvas::lost() {
  destroy(enlarged_);
  destroy(picture_);
}

bool GpuCanvas::upload(const pc::Picture& picture, bool full) {
  if (picture_ == nullptr || picture.width != picture_width_ || picture.height != picture_height_) {
    destroy(picture_);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 picture.width, picture.height);
    if (picture_ == nullptr) {
      return false;
    }
    picture_width_ = picture.width;
    picture_height_ = picture.height;
    // A new texture has no defined contents, so the changed tiles alone would not fill it.
    full = true;
  }
  const int pitch = picture.width * 4;
  if (full) {
    return SDL_UpdateTexture(picture_, nullptr, picture.pixels.data(), pitch) == 0;
  }
  for (const host::Rect& area : host::changed_tile_areas(picture)) {
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    // In a picture 320 wide, the area at (8, 16) starts at 16 * 320 + 8 = 5128. Its rows lie a
    // whole picture row apart, hence the full pitch.
    const std::uint32_t* first =
        &picture.pixels[static_cast<std::size_t>(area.y * picture.width + area.x)];
    if (SDL_UpdateTexture(picture_, &rect, first, pitch) != 0) {
      return false;
    }
  }
  return true;
}

bool GpuCanvas::draw_sharp(const pc::Picture& picture, const SDL_Rect& box) {
  // A reported limit of 0 tells nothing, so 4096 is assumed.
  const int largest_width = info_.max_texture_width > 0 ? info_.max_texture_width : 4096;
  const int largest_height = info_.max_texture_height > 0 ? info_.max_texture_height : 4096;
  const int width = picture.width * whole_factor(box.w, picture.width, largest_width);
  const int height = picture.height * whole_factor(box.h, picture.height, largest_height);
  if (enlarged_ == nullptr || width != enlarged_width_ || height != enlarged_height_) {
    destroy(enlarged_);
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                  width, height);
    if (enlarged_ == nullptr) {
      return false;
    }
    SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    enlarged_width_ = width;
    enlarged_height_ = height;
  }
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  if (SDL_SetRenderTarget(renderer_, enlarged_) != 0 ||
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr) != 0 ||
      SDL_SetRenderTarget(renderer_, nullptr) != 0) {
    // After a failed copy the enlarged texture may still be the target, and later drawing would
    // land in it.
    SDL_SetRenderTarget(renderer_, nullptr);
    return false;
  }
  return SDL_RenderCopy(renderer_, enlarged_, nullptr, &box) == 0;
}

bool GpuCanvas::draw(const pc::Picture& picture, host::ScaleMode mode, bool full) {
  if (picture.width <= 0 || picture.height <= 0) {
    return false;
  }
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
    return false;
  }
  const host::Rect r = host::picture_box(mode, picture.width, picture.height, width, height);
  std::vector<host::OverlayPiece> pieces = overlay_pieces(r);
  // Must come before upload(), which creates picture_ and would hide that it was missing. A new
  // box or mode does not count by itself, so the caller passes full for it.
  const bool changed = full || picture_ == nullptr || !host::changed_tile_areas(picture).empty() ||
                       pieces != overlay_shown_;
  if (!upload(picture, full)) {
    return false;
  }
  if (!changed) {
    return true;
  }
  const SDL_Rect box{r.x, r.y, r.width, r.height};
  // The back buffer is not kept across a present, so the whole window is drawn anew.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  bool drawn = false;
  // The integer mode's box made 4:3 by other than whole numbers is filtered as the sharp mode's.
  const bool whole = box.w % picture.width == 0 && box.h % picture.height == 0;
  // A 320x200 picture in a 1280x960 box leaves 960 % 200 = 160, so integer mode is filtered here
  // too.
  if (mode == host::ScaleMode::sharp || (mode == host::ScaleMode::integer && !whole)) {
    drawn = draw_sharp(picture, box);
  } else {
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    drawn = SDL_RenderCopy(renderer_, picture_, nullptr, &box) == 0;
  }
  draw_overlay(pieces);
  overlay_shown_ = std::move(pieces);
  SDL_RenderPresent(renderer_);
  return drawn;
}

void GpuCanvas::draw_overlay(const std::vector<host::OverlayPiece>& pieces) {
  for (const host::OverlayPiece& piece : pieces) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                          piece.area.width, piece.area.height);
    if (texture == nullptr) {
      continue;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(texture, nullptr, piece.pixels.data(), piece.area.width * 4);
    const SDL_Rect area{piece.area.x, piece.area.y, piece.area.width, piece.area.height};
    SDL_RenderCopy(renderer_, texture, nullptr, &area);
    SDL_DestroyTexture(texture);
  }
}

}  // namespace host::sdl
