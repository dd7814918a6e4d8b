// The wire-frame model the viewer carries: two joined boxes as a block of text that the loader
// reads item by item.
#pragma once

#include <string_view>

namespace wirebox {

// The edge count, then one line of six comma-separated integers per edge (x1, y1, z1, x2, y2, z2),
// every line ended by a single carriage return, and the end-of-data marker 0x1A after the last.
inline constexpr std::string_view kModelText =
    "32\r"
    // Box A: x -100..100, y -50..50, z -40..40.
    "-100,-50,40,100,-50,40\r"
    "-100,-50,40,-100,50,40\r"
    "-100,50,40,100,50,40\r"
    "100,50,40,100,-50,40\r"
    "-100,-50,-40,100,-50,-40\r"
    "-100,-50,-40,-100,50,-40\r"
    "-100,50,-40,100,50,-40\r"
    "100,50,-40,100,-50,-40\r"
    "-100,-50,-40,-100,-50,40\r"
    "-100,50,-40,-100,50,40\r"
    "100,50,-40,100,50,40\r"
    "100,-50,-40,100,-50,40\r"
    // Box B: box A shifted by (50, -30, -30).
    "-50,-80,10,150,-80,10\r"
    "-50,-80,10,-50,20,10\r"
    "-50,20,10,150,20,10\r"
    "150,20,10,150,-80,10\r"
    "-50,-80,-70,150,-80,-70\r"
    "-50,-80,-70,-50,20,-70\r"
    "-50,20,-70,150,20,-70\r"
    "150,20,-70,150,-80,-70\r"
    "-50,-80,-70,-50,-80,10\r"
    "-50,20,-70,-50,20,10\r"
    "150,20,-70,150,20,10\r"
    "150,-80,10,150,-80,-70\r"
    // Joining edges from each box A corner to its box B corner; the fourth runs the other way.
    "-100,-50,-40,-50,-80,-70\r"
    "-100,50,-40,-50,20,-70\r"
    "100,50,-40,150,20,-70\r"
    "150,-80,-70,100,-50,-40\r"
    "-100,-50,40,-50,-80,10\r"
    "-100,50,40,-50,20,10\r"
    "100,50,40,150,20,10\r"
    "100,-50,40,150,-80,10\r"
    "\x1a";

}  // namespace wirebox
