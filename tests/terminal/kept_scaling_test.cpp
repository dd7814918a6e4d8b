// The terminal's kept area scaler over a saver's pictures as the terminal gets them: scaling only
// the scaled pixels over changed tiles, with some pictures only marked (a busy terminal's), gives
// what scaling each whole picture afresh gives.
#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
#include "hosts/terminal/cells.h"
#include "pc/render.h"
#include "saverpick/savers.h"

namespace {

TEST(TerminalCells, AKeptScalerGivesTheWholeScalingOverASaversPictures) {
  struct Case {
    const char* name;
    saverpick::Saver saver;
    int width;
    int height;
  };
  // quadrants at 80x25, octants at 200x60 (enlarging down), sextants at 120x40
  for (const Case c : {Case{"spokes", saverpick::spinning_spokes, 132, 50},
                       Case{"stars", saverpick::star_field, 320, 240},
                       Case{"comets", saverpick::bouncing_comets, 212, 120}}) {
    host::term::AreaScaler kept;
    pc::Picture picture;
    std::vector<std::uint32_t> whole;
    int frames = 0;
    int compared = 0;
    std::int64_t next = pc::kPitHz / 2;
    host::headless::HeadlessHost host;
    host.time_budget_cycles = pc::seconds_to_cycles(1.5);
    host.on_time_passes = [&](const pc::Display& display, std::int64_t, std::int64_t to) {
      for (; to >= next; next += pc::kPitHz / 30) {
        pc::render_into(display, 0, picture);
        if (++frames % 3 == 0) {
          kept.mark(picture);
          continue;
        }
        const std::vector<std::uint32_t>& scaled = kept.scale(picture, c.width, c.height);
        host::term::scale_by_area(picture, c.width, c.height, whole);
        ASSERT_EQ(scaled, whole) << c.name << ", picture " << frames;
        ++compared;
      }
    };
    host.run(c.saver);
    EXPECT_GE(compared, 20) << c.name;
  }
}

}  // namespace
