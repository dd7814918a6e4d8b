/*
 * Builds the advertisement as one vector in which an entry's index fixes its place: with sixteen
 * lines to a page, index 31 is the last line of the second page and 32 the first of the third.
 * Literals with text go through _cp, and the ° marks inside them are the colour escapes.
 */
#include "promo/text_table.h"

namespace promo {

using console::operator""_cp;

std::vector<Text> make_text_table() {
  // All 48 entries exist from here on, so indexes 25 to 30 and 33 to 47, which get no assignment
  // below, stay default-constructed.
  std::vector<Text> t(static_cast<std::size_t>(kLastIndex + 1));
  t[0] =
      "Yea! We are °er°au°bl°9i°dn°cg°0! Das oberphatteste °bDisKmAg°0 aLleR zEiteN. hier und jetzt,"_cp
          .str();
  t[1] = "life auf der °aKestrune 2001°0 in Varn."_cp.str();
  t[2] = "";
  t[3] = "Der Name ist Programm - oder besser gesagt, °7der Name tut nichts zur Sache.°0"_cp.str();
  t[4] = "Was erwartet man schon von einem Ding, das sich selbst °eFendrak°0 nennt?"_cp.str();
  t[5] = "";
  t[6] = "°cBlut, Gemetzel und Gedärme°0?"_cp.str();
  t[7] = "°2Oder Bäume, Büsche und °eL°8e°eo°8p°ea°8r°ed°8e°en°0?"_cp.str();
  t[8] = "°3odEr vieLeiCht megascenigen °fa°bs°3cii-kram°0?"_cp.str();
  t[9] = "";
  t[10] = "Wir - also die Macher des Fendrak's - sind die letzten die wissen, was ihr"_cp.str();
  t[11] = "wollt."_cp.str();
  t[12] = "";
  t[13] = "°6Schwaber, saber, suck, ..."_cp.str();
  t[14] = "";
  t[15] = "°3Schluss damit! Schluss mit dem Rumjamern, labern und heulen."_cp.str();
  t[16] = "°eMach was, du Idiot!°0"_cp.str();
  t[17] = "";
  t[18] = "Du Idiot von einem selbsternannten Redakteur."_cp.str();
  t[19] = "";
  t[20] = "°dTrelvo°0? Oh mann, was für ein bescheuertes Nick."_cp.str();
  t[21] = "";
  t[22] = "Kann den mal jemand zur Vernunft bringen?"_cp.str();
  t[23] = "";
  t[24] = "..."_cp.str();
  t[31] = "°1Und kann mal jemand diese bescheuerte °9Animation°1 abschalten?"_cp.str();
  t[32] = "Danke..."_cp.str();
  return t;
}

}  // namespace promo
