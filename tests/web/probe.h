// A small program for checking the web page from outside: it shows every key stroke it reads as
// hex bytes ("84" for ä, "00.48" for Up). A first key x stops it with error code 5, Esc ends it;
// s sounds a tone of 1000 Hz for half a second.
#pragma once

namespace web_probe {

void run_probe();

}  // namespace web_probe
