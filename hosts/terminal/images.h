// Pictures as terminal images: sixel (DEC's six-pixel bands with a colour palette) and the kitty
// graphics protocol (zlib-compressed RGB, scaled by the terminal to a cell area). Pure encoders;
// the caller places the cursor first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/render.h"

namespace console {

enum class GraphicsProtocol : std::uint8_t { half_blocks, sixel, kitty };

// The protocol a terminal's answers tell of: kitty graphics when it acknowledged the query image,
// sixel when its primary device attributes (the parameters of "\e[?...c") include 4, half blocks
// otherwise.
GraphicsProtocol protocol_from_replies(bool kitty_ok, std::string_view device_attributes);

// The query that a terminal with kitty graphics answers ("\e_Gi=31;OK\e\\"), when with_kitty,
// followed by the request for the primary device attributes that every terminal answers, so the
// answer to the second marks the end of the wait.
std::string_view graphics_query(bool with_kitty);
// Whether the kitty query may be sent: not inside a terminal multiplexer (TMUX set, or TERM of
// tmux or screen, as it is over SSH from inside one), which takes the query's string for a title
// of its own and has no kitty graphics to give.
bool may_ask_kitty(std::string_view tmux_variable, std::string_view term);
// Whether a graphics reply's parameters ("i=31;OK") acknowledge the query.
bool acknowledges_query(std::string_view reply);

// The picture as one sixel image, each pixel repeated x_repeat times across and y_repeat times
// down, every pixel drawn (a picture has at most 256 colours).
std::string sixel_image(const Picture& picture, int x_repeat, int y_repeat);

// The picture as a kitty image with the given id, shown over columns x rows cells from the
// cursor without moving it, replacing the image with the same placement.
std::string kitty_image(const Picture& picture, std::uint32_t id, int columns, int rows);
// Deletes the kitty image with the id and frees its data.
std::string kitty_delete(std::uint32_t id);
// Deletes every kitty image this program placed.
std::string_view kitty_delete_all();

std::string base64(std::string_view bytes);

}  // namespace console
