// Pictures as terminal images: sixel (DEC's six-pixel bands with a colour palette) and the kitty
// graphics protocol (zlib-compressed RGB, scaled by the terminal to a cell area). Pure encoders;
// the caller places the cursor first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/terminal/block_cells.h"
#include "pc/render.h"

namespace host::term {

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
// What else the host asks at start, before the graphics query: the terminal's name and version
// (XTVERSION), the size of its text area and of a cell in pixels (XTWINOPS 14 and 16).
std::string_view terminal_query();

// What a terminal says of itself.
struct TerminalPixels {
  int width = 0;  // the text area, 0 when not told
  int height = 0;
  int cell_width = 0;
  int cell_height = 0;
};
// Takes a window report's parameters ("4;H;W" for the text area, "6;H;W" for a cell).
void take_window_report(std::string_view parameters, TerminalPixels& pixels);
// The cell size from what was told for a terminal of columns x rows: as told, or the text area
// divided by them.
void find_cell_size(TerminalPixels& pixels, int columns, int rows);
// The text area in pixels for a terminal of columns x rows (it may have been resized since it
// told): columns x rows cells of the size told, or when not told, of 8x16 pixels.
TerminalPixels text_area_pixels(const TerminalPixels& told, int columns, int rows);

// Where a sixel image goes in a terminal of columns x rows: the largest 4:3 area of its pixels
// above the last row (an image that reaches the last row scrolls the screen), centred to the
// cell; row and column 0-based.
struct ImagePlace {
  int row = 0;
  int column = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ImagePlace&, const ImagePlace&) = default;
};
ImagePlace sixel_place(const TerminalPixels& told, int columns, int rows);

// The cells for graphics: chosen by name (FENDRAK_TERMINAL_CELLS), else sextants for the
// terminals that draw block characters themselves (by the name they answer with), half blocks for
// the Linux console, whose fonts have no quadrants, and quadrants for all others.
CellShape cell_shape_for(std::string_view chosen, std::string_view terminal_name,
                         std::string_view term);

// Whether a graphics reply's parameters ("i=31;OK") acknowledge the query.
bool acknowledges_query(std::string_view reply);

// Pixels (0x00RRGGBB, width x height) as one sixel image, every pixel drawn. The palette takes
// the colours in order of first use, 256 at most; a pixel of a colour beyond them is drawn in the
// nearest one taken.
std::string sixel_image(const std::uint32_t* pixels, int width, int height);

// The picture as a kitty image with the given id, shown over columns x rows cells from the
// cursor without moving it, replacing the image with the same placement.
std::string kitty_image(const pc::Picture& picture, std::uint32_t id, int columns, int rows);
// Deletes the kitty image with the id and frees its data.
std::string kitty_delete(std::uint32_t id);
// Deletes every kitty image this program placed.
std::string_view kitty_delete_all();

std::string base64(std::string_view bytes);

}  // namespace host::term
