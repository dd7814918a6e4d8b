#!/usr/bin/env bash
# Checks what an install put under a prefix, as a desktop distribution would: for every program
# the executable, a compressed manual page in section 6 that man renders without warnings, a
# desktop entry that desktop-file-validate accepts, that starts the program and shows a name a
# person reads (the command among its keywords), icons of 16, 32, 48, 128 and 256 pixels, and the
# collection's metainfo, which appstreamcli accepts and which names every program.
#
#   tools/check_installed.sh [--bindir DIR] PREFIX PROGRAM...
#       PREFIX as given to the install (/usr, ...); DIR the executables' folder under it, as
#       FENDRAK_INSTALL_BINDIR says (default games)
set -uo pipefail
bindir=games
if [ "${1:-}" = --bindir ]; then
  bindir=${2:-}
  shift 2 || true
fi
if [ $# -lt 2 ] || [ -z "$bindir" ]; then
  echo "usage: tools/check_installed.sh [--bindir DIR] PREFIX PROGRAM..." >&2
  exit 2
fi
prefix=$1
shift
failed=0
fail() {
  echo "check_installed: $*"
  failed=1
}

# The value of a key in a desktop entry's main group.
desktop_value() {
  sed -n "s/^$2=//p" "$1" | head -n1
}

# "W x H" of a PNG file, from file(1).
png_size() {
  file -b "$1" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'
}

metainfo_files=("$prefix"/share/metainfo/*.metainfo.xml)
for program in "$@"; do
  [ -x "$prefix/$bindir/$program" ] || fail "$prefix/$bindir/$program is missing or not executable"

  page=$prefix/share/man/man6/$program.6.gz
  if [ ! -f "$page" ]; then
    fail "no manual page $page"
  else
    rendered=$(mktemp)
    warnings=$(MANWIDTH=80 MAN_DISABLE_SECCOMP=1 man --warnings -l "$page" 2>&1 >"$rendered")
    [ -z "$warnings" ] || fail "man -l $page warns: $warnings"
    for section in NAME SYNOPSIS DESCRIPTION KEYS "HOST KEYS" OPTIONS "EXIT STATUS"; do
      grep -qx "$section" "$rendered" || fail "$page has no $section section"
    done
    grep -Eq "^ +$program +- " "$rendered" || fail "$page does not name $program"
    rm -f "$rendered"
  fi

  desktop=$(grep -lx "Exec=$program" "$prefix"/share/applications/*.desktop 2>/dev/null)
  if [ "$(printf '%s' "$desktop" | grep -c .)" -ne 1 ]; then
    fail "not exactly one desktop entry starts $program: ${desktop:-none}"
    continue
  fi
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate $desktop failed"
  [ -z "$report" ] || fail "desktop-file-validate $desktop: $report"
  [ "$(desktop_value "$desktop" StartupWMClass)" = "$program" ] ||
    fail "$desktop: StartupWMClass is not the window's class $program"
  categories=$(desktop_value "$desktop" Categories)
  [[ $categories == *Game\;* && $categories == *Amusement\;* ]] ||
    fail "$desktop: Categories '$categories' are not under games and amusements"
  name=$(desktop_value "$desktop" Name)
  [ -n "$name" ] && [ "$name" != "$program" ] || fail "$desktop: the menu shows the bare command '$name'"
  [[ ";$(desktop_value "$desktop" Keywords)" == *";$program;"* ]] ||
    fail "$desktop: the command $program is not among the Keywords"
  icon=$(desktop_value "$desktop" Icon)
  for size in 16 32 48 128 256; do
    file=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ ! -f "$file" ]; then
      fail "no icon $file"
    elif [ "$(png_size "$file")" != "${size}x${size}" ]; then
      fail "$file is $(png_size "$file"), not ${size}x${size}"
    fi
  done

  id=$(basename "$desktop")
  listed=$(grep -l -e "<launchable type=\"desktop-id\">$id</launchable>" "${metainfo_files[@]}" \
    2>/dev/null | grep -c .)
  [ "$listed" -eq 1 ] || fail "$id is launched by $listed metainfo files, not one"
  grep -q "<binary>$program</binary>" "${metainfo_files[@]}" 2>/dev/null ||
    fail "no metainfo provides the binary $program"
done

ours=()
for metainfo in "${metainfo_files[@]}"; do
  for program in "$@"; do
    if grep -q "<binary>$program</binary>" "$metainfo" 2>/dev/null; then
      ours+=("$metainfo")
      break
    fi
  done
done
[ ${#ours[@]} -gt 0 ] || fail "no metainfo in $prefix/share/metainfo names the programs"
for metainfo in "${ours[@]}"; do
  report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) ||
    fail "appstreamcli validate $metainfo: $report"
  for id in $(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo"); do
    [ -f "$prefix/share/applications/$id" ] || fail "$metainfo launches $id, which is not installed"
  done
done

# The screen savers, where they were built: each settings file is named after its saver, as the
# daemon's dialog needs, and the saver it names is installed and answers --help.
for xml in "$prefix"/share/xscreensaver/config/fendrak-*.xml; do
  [ -e "$xml" ] || continue
  saver=$(sed -n 's/.*<screensaver name="\([^"]*\)".*/\1/p' "$xml")
  [ "$saver.xml" = "$(basename "$xml")" ] || fail "$xml names the saver '$saver'"
  grep -q '<command arg="--root"/>' "$xml" || fail "$xml does not start $saver with --root"
  "$prefix/libexec/xscreensaver/$saver" --help >/dev/null 2>&1 ||
    fail "$prefix/libexec/xscreensaver/$saver is missing or does not answer --help"
done

if [ "$failed" -eq 0 ]; then
  echo "check_installed: $# programs in $prefix: executables, manual pages, desktop entries, icons and metainfo are good"
fi
exit "$failed"
