#!/usr/bin/env python3
"""Turns the programs' .info files into the texts they are shipped with.

An .info file has one "field: text" a line; a line that starts with a blank goes on with the text
before it, joined by one space; lines starting with # and blank lines are skipped. A field may
come more than once, and keeps its order.

  <program>.info, next to the program's sources:
    name          the name a person reads in the desktop's menu ("Fendrak wire-frame boxes")
    generic-name  what kind of program it is, for the desktop ("Wire-frame viewer")
    summary       one line: what it does (--help, manual page NAME, desktop Comment, metainfo)
    keywords      comma-separated search words for the desktop
    paragraph     the description, one field per paragraph
    key           "KEYS | EFFECT", every key the program takes, in order
    option        "OPTION | EFFECT", an option of this program alone, taken by every host
                  (optional)
    leave         how to leave the program
    picture       "NAME SECONDS [KEY SCRIPT]": a headless run whose last picture is docs/NAME.png
    icon          "PICTURE X Y SIZE [lines|text]": the square of that picture's 4:3 view the
                  icons show; "lines" for a drawing of thin lines and "text" for lines of text,
                  which the icons thicken (fendrak_picture icon)
  hosts/host.info, for every program:
    host-key, file, status   "TERM | TEXT"; in file terms PROGRAM stands for the name
    help-group    a heading of --help; the options after it are listed under it
    option        "OPTION [ARGUMENT] | EFFECT", the manual page's text of an option (one without
                  an argument is a flag); the two fields after it belong to it:
    hosts         the hosts that take it, of: window terminal headless; an option named
                  --terminal or --headless is the one that chooses that host
    help          its text in --help
    help-note     a paragraph of --help after the options before it; {program} stands for the
                  name
  The option table (command "options") is a C++ header: the rows the command line is parsed by
  and the options' part of --help, both from hosts/host.info.
  packaging/collection.info, the collection as a whole:
    name, summary, paragraph, release ("VERSION YYYY-MM-DD")
  saverpick/screen-savers.info, the savers installed for an X screen-saver daemon:
    saver         "EXECUTABLE ANSWER LABEL | DESCRIPTION", one a saver
    with-sound    EXECUTABLE: a saver whose settings offer its sound (--sound)

Each command writes one text (to --output, or to standard output). A malformed .info file ends
the run with status 1 and a message "FILE:LINE: what is wrong". Only the standard library is used,
so the build needs nothing but a Python 3 interpreter.
"""

import argparse
import datetime
import email.utils
import json
import re
import sys

PROGRAM_FIELDS = ("name", "generic-name", "summary", "keywords", "paragraph", "key", "option",
                  "leave", "picture", "icon")
PROGRAM_REQUIRED = tuple(field for field in PROGRAM_FIELDS if field != "option")
PROGRAM_SINGLE = ("name", "generic-name", "summary", "keywords", "leave", "icon")
HOST_FIELDS = ("host-key", "help-group", "option", "hosts", "help", "help-note", "file", "status")
# The hosts an option may be for, in the order the messages name them.
OPTION_HOSTS = ("window", "terminal", "headless")
COLLECTION_FIELDS = ("name", "summary", "paragraph", "release")
COLLECTION_SINGLE = ("name", "summary", "release")

# The clock at the start of every picture's run, so that programs that seed their random numbers
# from it draw the same picture every time.
PICTURE_START_TIME = "10:00:00"

# Categories of the desktop entries and the metainfo.
CATEGORIES = ("Game", "Amusement")



class InfoError(Exception):
    """A fault in an .info file: its message names the file and, where there is one, the line."""


class Value(str):
    """A field's text that remembers where it was written, for the messages about it."""

    def __new__(cls, text, where):
        value = super().__new__(cls, text)
        value.where = where
        return value


class Info:
    """The fields of one .info file: each field's texts in order."""

    def __init__(self, path, fields, sequence):
        self.path = path
        self.fields = fields
        self.sequence = sequence  # (field, Value) in the file's order

    def all(self, field):
        return self.fields.get(field, [])

    def one(self, field):
        values = self.all(field)
        return values[0] if values else None


def read_info(path, known, required=(), single=()):
    try:
        with open(path, encoding="utf-8") as file:
            lines = file.read().split("\n")
    except OSError as error:
        raise InfoError(f"{path}: cannot be read ({error.strerror})") from None
    except UnicodeDecodeError as error:
        raise InfoError(f"{path}: not UTF-8 ({error.reason})") from None
    return parse_info(path, lines, known, required, single)


def parse_info(path, lines, known, required=(), single=()):
    fields = {field: [] for field in known}
    sequence = []
    current = None  # [field, text, line number] of the field being read
    for number, line in enumerate(lines + ["#end"], start=1):  # one more line ends the last field
        line = line.rstrip("\r")
        continued = re.fullmatch(r"[ \t]+([^ \t].*)", line)
        if continued and current:
            current[1] += " " + continued.group(1)
            continue
        if current:
            value = Value(current[1], f"{path}:{current[2]}")
            fields[current[0]].append(value)
            sequence.append((current[0], value))
            current = None
        if line.startswith("#") or not line.strip(" \t"):
            continue
        match = re.fullmatch(r"([a-z-]+):[ \t]*(.*)", line)
        if not match:
            raise InfoError(f'{path}:{number}: not a "field: text" line: {line}')
        if match.group(1) not in fields:
            raise InfoError(f'{path}:{number}: unknown field "{match.group(1)}" '
                            f'(known: {" ".join(known)})')
        current = [match.group(1), match.group(2), number]
    for field in required:
        if not fields[field]:
            raise InfoError(f'{path}: needs a "{field}" field')
    for field in single:
        if len(fields[field]) > 1:
            raise InfoError(f'{fields[field][1].where}: more than one "{field}" field')
    return Info(path, fields, sequence)


def read_program(path):
    return read_info(path, PROGRAM_FIELDS, PROGRAM_REQUIRED, PROGRAM_SINGLE)


def read_host(path):
    return read_info(path, HOST_FIELDS)


class Option:
    """One row of the option table: the option's name, its argument (empty for a flag), the
    hosts that take it, and its texts for the manual page and for --help."""

    def __init__(self, name, argument, manual, where):
        self.name = name
        self.argument = argument
        self.manual = manual
        self.where = where
        self.hosts = None
        self.help = None

    def term(self):
        return f"{self.name} {self.argument}" if self.argument else self.name


def option_table(host):
    """hosts/host.info's options in order, and the groups of --help: (heading, items), each item
    an Option or a note's text."""
    options = []
    groups = []
    last = None  # the field before, for the fields that belong to an option
    for field, value in host.sequence:
        if field == "help-group":
            groups.append((value, []))
        elif field == "option":
            term, manual = split_pair(value)
            match = re.fullmatch(r"(--[a-z][a-z-]*)(?: (\S+))?", term)
            if not match:
                raise InfoError(f'{value.where}: not an option "--NAME [ARGUMENT]": {term}')
            if not groups:
                raise InfoError(f"{value.where}: an option before the first help-group")
            if any(option.name == match.group(1) for option in options):
                raise InfoError(f"{value.where}: {match.group(1)} comes twice")
            options.append(Option(match.group(1), match.group(2) or "", manual, value.where))
            groups[-1][1].append(options[-1])
        elif field in ("hosts", "help"):
            option = options[-1] if options and last in ("option", "hosts", "help") else None
            if option is None or getattr(option, field) is not None:
                raise InfoError(f'{value.where}: "{field}" belongs right after an option\'s '
                                "other fields")
            if field == "hosts":
                words = value.split()
                unknown = [word for word in words if word not in OPTION_HOSTS]
                if not words or unknown or len(set(words)) != len(words):
                    raise InfoError(f"{value.where}: hosts are some of "
                                    f'{" ".join(OPTION_HOSTS)}, each once: {value}')
                option.hosts = [host for host in OPTION_HOSTS if host in words]
            else:
                option.help = value
        elif field == "help-note":
            if not groups:
                raise InfoError(f"{value.where}: a help-note before the first help-group")
            groups[-1][1].append(value)
        last = field
    for option in options:
        for field in ("hosts", "help"):
            if getattr(option, field) is None:
                raise InfoError(f'{option.where}: {option.name} needs a "{field}" field')
    return options, groups


def words_list(words):
    """Words as "a", "a and b" or "a, b and c"."""
    return ", ".join(words[:-1]) + " and " + words[-1] if len(words) > 1 else "".join(words)


def go(words):
    """The verb after words_list(words)."""
    return "go" if len(words) > 1 else "goes"


def hosts_paragraph(options, own=()):
    """Which host takes which options, from the table: the window unless an option named after
    another host chooses that one. own: the names of a program's own options, which every host
    takes."""
    chooser = {option.name[2:]: option for option in options
               if option.name[2:] in OPTION_HOSTS[1:]}
    everywhere = [*own, *(option.name for option in options
                          if len(option.hosts) == len(OPTION_HOSTS))]
    shared = [option for option in options if len(option.hosts) < len(OPTION_HOSTS)
              and option not in chooser.values()]
    outside = [option.name for option in shared if "window" not in option.hosts]
    text = f"{words_list(everywhere)} {go(everywhere)} with every host. " if everywhere else ""
    text += (f"Without {' or '.join(option.name for option in chooser.values())} the program "
             "runs in the window, which takes every other option"
             + (f" but {words_list(outside)}" if outside else ""))
    for host, option in chooser.items():
        taken = [other.name for other in shared if host in other.hosts]
        text += (f"; with {option.name} only {words_list(taken)} {go(taken)} along" if taken
                 else f"; with {option.name} none of them")
    return text + (". Any other option is refused with exit status 2 and a message that names "
                   "it and the host.")


def options_help(host):
    """The options' part of --help: each group's heading and its options in two columns, its
    notes as paragraphs, and which host takes which."""
    options, groups = option_table(host)
    text = ""
    for heading, items in groups:
        text += "\n" + (heading + "\n" if heading else "")
        for item in items:
            if isinstance(item, Option):
                text += help_columns([Value(f"{item.term()} | {item.help}", item.where)])
            else:
                text += "\n" + wrap(item, 96) + "\n"
    return text + "\n" + wrap(hosts_paragraph(options), 96) + "\n"


def cpp_string(text):
    """Text as C++ string literals, one a line, each line's break kept."""
    lines = text.split("\n")
    pieces = [line + "\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    escaped = (piece.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
               for piece in pieces)
    return "\n".join(f'    "{piece}"' for piece in escaped) or '    ""'


def option_header(host):
    """The option table as a C++ header for hosts/common/option_table.h: its rows and the
    options' part of --help."""
    options, _ = option_table(host)
    rows = "".join(
        f'    {{"{option.name}", "{option.argument}", '
        f'{" | ".join("kFor" + name.capitalize() for name in option.hosts)}}},\n'
        for option in options)
    return ("// Generated by the build from hosts/host.info; included by option_table.h alone.\n"
            "#pragma once\n\n"
            "namespace host::generated {\n\n"
            f"inline constexpr OptionRow kOptionRows[] = {{\n{rows}}};\n\n"
            "// The options' part of --help; {program} stands for the program's name.\n"
            "inline constexpr std::string_view kOptionsHelp =\n"
            f"{cpp_string(options_help(host))};\n\n"
            "}  // namespace host::generated\n")


def read_collection(path, version):
    info = read_info(path, COLLECTION_FIELDS, COLLECTION_FIELDS, COLLECTION_SINGLE)
    release = info.one("release")
    match = re.fullmatch(r"(\S+) ([0-9]{4})-([0-9]{2})-([0-9]{2})", release)
    if not match or match.group(1) != version:
        raise InfoError(f'{release.where}: the release must be "{version} YYYY-MM-DD"')
    try:
        info.release_date = datetime.date(*(int(part) for part in match.groups()[1:]))
    except ValueError:
        raise InfoError(f"{release.where}: no such day: {release}") from None
    return info


def split_pair(pair):
    """"TERM | TEXT" as (TERM, TEXT)."""
    match = re.fullmatch(r"([^|]*[^ |]) *\| *(.+)", pair)
    if not match:
        raise InfoError(f'{pair.where}: not "TERM | TEXT": {pair}')
    return match.group(1), match.group(2)


def split_picture(picture):
    """A picture field as its name and the options of its headless run."""
    match = re.fullmatch(r"([a-z0-9-]+) +([0-9]+(?:\.[0-9]+)?)(?: +(.*))?", picture)
    if not match:
        raise InfoError(f'{picture.where}: not a picture "NAME SECONDS [KEY SCRIPT]": {picture}')
    options = ["--seconds", match.group(2), "--start-time", PICTURE_START_TIME]
    if match.group(3):
        options += ["--keys", match.group(3)]
    return match.group(1), options


def split_icon(info):
    """The icon field as (picture, [x, y, size], [style]), its picture one of the program's."""
    icon = info.one("icon")
    words = icon.split()
    if (len(words) not in (4, 5) or not all(word.isdigit() for word in words[1:4])
            or words[4:] not in ([], ["lines"], ["text"])):
        raise InfoError(f'{icon.where}: not an icon "PICTURE X Y SIZE [lines|text]": {icon}')
    if words[0] not in (split_picture(picture)[0] for picture in info.all("picture")):
        raise InfoError(f"{icon.where}: the icon names no picture of this program: {words[0]}")
    return words[0], words[1:4], words[4:]


def wrap(text, width, indent=0):
    """The text broken into lines of at most width characters at blanks (a longer word has a
    line of its own); lines after the first start with indent blanks."""
    lines = []
    line = ""
    for word in text.split(" "):
        if not word:
            continue
        if not line:
            line = word
        elif len(line) + 1 + len(word) > width:
            lines.append(line)
            line = " " * indent + word
        else:
            line += " " + word
    lines.append(line)
    return "\n".join(lines)


def help_columns(pairs):
    """"TERM | TEXT" pairs in two columns: the term whole (a long one on a line of its own), the
    text wrapped after it."""
    text = ""
    for pair in pairs:
        term, effect = split_pair(pair)
        # The term's blanks are held as a stand-in while the effect is wrapped after it.
        if len(term) < 23:
            head = "  " + term + " " * (23 - len(term))
        else:
            text += "  " + term + "\n"
            head = " " * 25
        text += wrap(head.replace(" ", "\x1e") + effect, 98, 25).replace("\x1e", " ") + "\n"
    return text


def help_text(program, info):
    """The program's part of --help: the summary, its keys in two columns, its own options, how
    to leave it."""
    text = f"{info.one('summary')}.\n\nKeys:\n" + help_columns(info.all("key"))
    if info.all("option"):
        text += f"\nOptions of {program} (taken by every host):\n" + help_columns(info.all("option"))
    text += "\n" + wrap("To leave it: " + info.one("leave"), 96) + "\n"
    return text


def roff(text):
    """Text for roff: backslashes and minus signs escaped, and a leading . or ' kept from being
    read as a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def roff_quoted(text):
    """Text for a quoted argument of a roff request."""
    return roff(text).replace('"', '\\(dq')


def roff_option(term):
    """An option's term: the option in bold, its argument in italics."""
    name, _, argument = term.partition(" ")
    if not argument:
        return f"\\fB{roff(name)}\\fR"
    return f"\\fB{roff(name)}\\fR \\fI{roff(argument)}\\fR"


def roff_pairs(pairs, program, style="bold"):
    """".TP" paragraphs of "TERM | TEXT" pairs. style bold sets the whole term in bold, option
    the option in bold and its argument in italics; PROGRAM in a term is the program's name."""
    page = ""
    for pair in pairs:
        term, text = split_pair(pair)
        if style == "option":
            term = roff_option(term)
        else:
            term = f"\\fB{roff(term.replace('PROGRAM', program))}\\fR"
        page += f".TP\n{term}\n{roff(text)}\n"
    return page


def man_page(program, info, host, collection_name, package, version, see_also):
    """The program's manual page in section 6."""
    summary = info.one("summary")
    page = f'.\\" Generated by the build from {program}.info and hosts/host.info.\n'
    page += (f'.TH {program.upper()} 6 "" "{package} {version}" '
             f'"{roff_quoted(collection_name)}"\n')
    page += f".SH NAME\n{program} \\- {roff(summary[:1].lower() + summary[1:])}\n"
    page += (f".SH SYNOPSIS\n.B {program}\n[\\fIOPTION\\fR]...\n.br\n"
             f".B {program} \\-\\-headless\n[\\fB\\-\\-keys\\fR \\fISCRIPT\\fR] "
             "[\\fB\\-\\-seconds\\fR \\fIN\\fR] [\\fB\\-\\-start\\-time\\fR \\fIHH:MM:SS\\fR]\n"
             "[\\fB\\-\\-png\\fR \\fIFILE\\fR] [\\fB\\-\\-gif\\fR \\fIFILE\\fR] "
             "[\\fB\\-\\-wav\\fR \\fIFILE\\fR]\n")
    page += ".SH DESCRIPTION\n"
    page += ".PP\n".join(roff(paragraph) + "\n" for paragraph in info.all("paragraph"))
    page += (".PP\nThe program runs in a window that shows the picture of a VGA screen in the "
             "shape of a 4:3 monitor, and takes the keys of the PC keyboard.\n")
    page += ".SH KEYS\n" + roff_pairs(info.all("key"), program)
    page += f".PP\n{roff(info.one('leave'))}\n"
    page += ".SH HOST KEYS\nThe window keeps these keys for itself; the program never sees them.\n"
    page += roff_pairs(host.all("host-key"), program)
    page += ".PP\nClosing the window ends the program.\n"
    options, _ = option_table(host)
    own = [split_pair(option)[0].partition(" ")[0] for option in info.all("option")]
    page += f".SH OPTIONS\n{roff(hosts_paragraph(options, own))}\n"
    page += roff_pairs(info.all("option"), program, "option")
    page += "".join(f".TP\n{roff_option(option.term())}\n{roff(option.manual)}\n"
                    for option in options)
    page += ".SH FILES\n" + roff_pairs(host.all("file"), program)
    page += ".SH EXIT STATUS\n" + roff_pairs(host.all("status"), program)
    if see_also:
        page += ".SH SEE ALSO\n" + ",\n".join(f"\\fB{other}\\fR(6)" for other in see_also) + "\n"
    return page


def desktop_value(text):
    """A string value of a desktop entry: backslashes and line breaks escaped."""
    return (text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")
            .replace("\r", "\\r"))


def desktop_entry(program, info, app_id_prefix):
    """The desktop entry that starts a program: the menu shows the name a person reads, and the
    first keyword is the command, so a search for it finds the entry. The window's class is the
    executable's name, which SDL gives every window by default."""
    keywords = [program] + [word for word in info.one("keywords").split(", ") if word]
    keywords = "".join(desktop_value(word).replace(";", "\\;") + ";" for word in keywords)
    return ("[Desktop Entry]\n"
            "Type=Application\n"
            f"Name={desktop_value(info.one('name'))}\n"
            f"GenericName={desktop_value(info.one('generic-name'))}\n"
            f"Comment={desktop_value(info.one('summary'))}\n"
            f"Exec={program}\n"
            f"TryExec={program}\n"
            f"Icon={app_id_prefix}.{program}\n"
            "Terminal=false\n"
            f"Categories={''.join(category + ';' for category in CATEGORIES)}\n"
            f"Keywords={keywords}\n"
            f"StartupWMClass={program}\n")


def xml(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def metainfo(collection, programs, app_id_prefix, collection_id, version):
    """The collection's metainfo: one component that launches all the programs."""
    description = "".join(f"    <p>{xml(paragraph)}</p>\n"
                          for paragraph in collection.all("paragraph"))
    items = "".join(f"      <li>{xml(info.one('name'))} ({program}): "
                    f"{xml(info.one('summary'))}</li>\n" for program, info in programs)
    launchables = "".join(f'  <launchable type="desktop-id">{app_id_prefix}.{program}.desktop'
                          "</launchable>\n" for program, _ in programs)
    binaries = "".join(f"    <binary>{program}</binary>\n" for program, _ in programs)
    categories = "".join(f"    <category>{category}</category>\n" for category in CATEGORIES)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            "<!-- Generated by the build from packaging/collection.info and the programs' .info "
            "files. -->\n"
            '<component type="desktop-application">\n'
            f"  <id>{collection_id}</id>\n"
            "  <metadata_license>CC0-1.0</metadata_license>\n"
            f"  <name>{xml(collection.one('name'))}</name>\n"
            f"  <summary>{xml(collection.one('summary'))}</summary>\n"
            "  <description>\n"
            f"{description}    <p>The programs:</p>\n"
            "    <ul>\n"
            f"{items}    </ul>\n"
            "  </description>\n"
            f'{launchables}  <icon type="stock">{app_id_prefix}.{programs[0][0]}</icon>\n'
            f"  <categories>\n{categories}  </categories>\n"
            f"  <provides>\n{binaries}  </provides>\n"
            '  <content_rating type="oars-1.1"/>\n'
            "  <releases>\n"
            f'    <release version="{version}" '
            f'date="{collection.release_date.isoformat()}"/>\n'
            "  </releases>\n"
            "</component>\n")


def package_description(collection, programs):
    """The Debian package's long description: the collection's paragraphs wrapped for dpkg, and
    one line per program, indented further so that dpkg shows the list as it is."""
    text = "".join(wrap(paragraph, 79) + "\n\n" for paragraph in collection.all("paragraph"))
    text += "The programs:"
    for program, info in programs:
        text += "\n " + wrap(f"- {program}: {info.one('summary')}", 78, 3)
    return text + "\n"


def changelog(collection, package, version, release, maintainer):
    """The Debian changelog of the one release, dated at midnight UTC of its day."""
    day = collection.release_date
    moment = datetime.datetime(day.year, day.month, day.day, tzinfo=datetime.timezone.utc)
    return (f"{package} ({version}-{release}) unstable; urgency=medium\n\n"
            f"  * Release {version} of the {collection.one('name')}.\n\n"
            f" -- {maintainer}  {email.utils.format_datetime(moment)}\n")


def shell_words(words):
    """The words quoted for a POSIX shell."""
    return " ".join("'" + word.replace("'", "'\\''") + "'" for word in words)


def cmake_text(text):
    """A CMake bracket argument that holds the text as it is."""
    level = 0
    while f"]{'=' * level}]" in text:
        level += 1
    return f"[{'=' * level}[{text}]{'=' * level}]"


def cmake_list(words, where):
    """Words as one CMake list; a word with a semicolon cannot be a list element."""
    for word in words:
        if ";" in word:
            raise InfoError(f"{where}: a picture's options must not contain ; ({word})")
    return " ".join(cmake_text(word) for word in words)


def recipes(program, info):
    """What the build needs to know of a program's pictures and icon, as CMake variables:
    <program>_pictures, <program>_picture_<name>_options (a list) and ..._shell (the options
    quoted for a shell), <program>_icon_picture, _icon_square (X Y SIZE) and _icon_style."""
    lines = [f"# Generated by the build from {program}.info."]
    names = []
    for picture in info.all("picture"):
        name, options = split_picture(picture)
        names.append(name)
        lines.append(f"set({program}_picture_{name}_options {cmake_list(options, picture.where)})")
        lines.append(f"set({program}_picture_{name}_shell {cmake_text(shell_words(options))})")
    lines.append(f"set({program}_pictures {' '.join(names)})")
    icon, square, style = split_icon(info)
    lines.append(f"set({program}_icon_picture {icon})")
    lines.append(f"set({program}_icon_square {' '.join(square)})")
    lines.append(f"set({program}_icon_style {' '.join(style)})")
    return "\n".join(lines) + "\n"


def collection_variables(collection):
    """What CPack takes from the collection, as CMake variables."""
    return ("# Generated by the build from packaging/collection.info.\n"
            f"set(collection_name {cmake_text(collection.one('name'))})\n"
            f"set(collection_summary {cmake_text(collection.one('summary'))})\n")


SAVER_FIELDS = ("saver", "with-sound")


def read_savers(path):
    """The screen savers a file names, in order, as (executable, answer, label, description,
    with sound): "saver: EXECUTABLE ANSWER LABEL | DESCRIPTION" and "with-sound: EXECUTABLE"."""
    info = read_info(path, SAVER_FIELDS, ("saver",))
    savers = []
    for line in info.all("saver"):
        match = re.fullmatch(r"([a-z][a-z0-9-]*) ([0-9]+) ([^|]*[^ |]) *\| *(.+)", line)
        if not match:
            raise InfoError(f'{line.where}: not "EXECUTABLE ANSWER LABEL | DESCRIPTION": {line}')
        savers.append(match.groups())
    names = [saver[0] for saver in savers]
    for name in info.all("with-sound"):
        if name not in names:
            raise InfoError(f"{name.where}: no saver is called {name}")
    return [(*saver, saver[0] in info.all("with-sound")) for saver in savers]


def saver_variables(path):
    """The screen savers for the build, as CMake variables: savers (the executables) and
    saver_<executable>_answer."""
    savers = read_savers(path)
    lines = ["# Generated by the build from the screen savers' .info file."]
    lines += [f"set(saver_{name.replace('-', '_')}_answer {answer})"
              for name, answer, *_ in savers]
    lines.append(f"set(savers {' '.join(name for name, *_ in savers)})")
    return "\n".join(lines) + "\n"


def saver_settings(path, executable):
    """A screen saver's settings file for the daemon's dialog: its name, its description and,
    for a saver with sound, the choice of the speaker's sound (--sound)."""
    for name, _, label, description, with_sound in read_savers(path):
        if name == executable:
            break
    else:
        raise InfoError(f"{path}: no saver is called {executable}")
    sound = ('  <boolean id="sound" _label="Speaker sound" arg-set="--sound"/>\n\n'
             if with_sound else "")
    return ('<?xml version="1.0" encoding="ISO-8859-1"?>\n'
            f"<!-- Generated by the build: the settings of {name} for the screen saver's "
            "dialog. -->\n"
            f'<screensaver name="{xml(name)}" _label="{xml(label)}">\n\n'
            '  <command arg="--root"/>\n\n'
            f"{sound}"
            f"  <_description>\n{xml(description)}\n  </_description>\n"
            "</screensaver>\n")


# The key names the page can type (web/page.js), as the README's key tables write them; any
# other key of a key table must be one character.
PAGE_KEY_NAMES = ("Enter", "Esc", "Backspace", "Tab", "Space", "Up", "Down", "Left", "Right",
                  "Home", "End", "PgUp", "PgDn", "Ins", "Del",
                  *(f"F{number}" for number in range(1, 13)))


def page_keys(programs):
    """The page's key rows as a JSON object: for each program every key its "key" fields name,
    in their order, without the descriptions ("any key", "any other key") and the notes in
    brackets ("Z (Shift+z)" gives "Z")."""
    rows = {}
    for program, info in programs:
        keys = []
        for pair in info.all("key"):
            term = re.sub(r" *\([^)]*\)", "", split_pair(pair)[0])
            for name in term.split(", "):
                if name.startswith("any "):
                    continue
                if len(name) != 1 and name not in PAGE_KEY_NAMES:
                    raise InfoError(f'{pair.where}: the page has no key "{name}" (a key name of '
                                    "the README's tables or one character)")
                if name not in keys:
                    keys.append(name)
        rows[program] = keys
    return json.dumps(rows, indent=2, ensure_ascii=False) + "\n"


def named_programs(pairs):
    """PROGRAM=INFO arguments as (program, Info) pairs, in order."""
    programs = []
    for pair in pairs:
        program, equals, path = pair.partition("=")
        if not equals or not program:
            raise InfoError(f"not PROGRAM=FILE: {pair}")
        programs.append((program, read_program(path)))
    return programs


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--output", "-o", help="the file to write (default: standard output)")
    commands = parser.add_subparsers(dest="command", required=True)

    def command(name, *arguments, **options):
        sub = commands.add_parser(name)
        for argument in arguments:
            sub.add_argument(argument)
        for option, helptext in options.items():
            sub.add_argument("--" + option.replace("_", "-"), required=True, help=helptext)
        return sub

    command("help", "program", "info")
    command("options", "host")
    command("savers", "info")
    command("page-keys").add_argument("--program", action="append", default=[],
                                      metavar="PROGRAM=INFO")
    command("saver-settings", "info", "executable")
    command("recipes", "program", "info")
    man = command("man", "program", "info", "host", "collection", package="package name",
                  version="version")
    man.add_argument("--see-also", nargs="*", default=[])
    command("desktop", "program", "info", app_id_prefix="reverse-DNS prefix")
    for name in ("metainfo", "description", "changelog", "collection"):
        sub = command(name, "collection", version="version")
        sub.add_argument("--program", action="append", default=[], metavar="PROGRAM=INFO")
        if name == "metainfo":
            sub.add_argument("--app-id-prefix", required=True)
            sub.add_argument("--collection-id", required=True)
        if name == "changelog":
            sub.add_argument("--package", required=True)
            sub.add_argument("--release", required=True)
            sub.add_argument("--maintainer", required=True)
    return parser.parse_args(argv)


def make_text(arguments):
    command = arguments.command
    if command == "help":
        return help_text(arguments.program, read_program(arguments.info))
    if command == "options":
        return option_header(read_host(arguments.host))
    if command == "page-keys":
        return page_keys(named_programs(arguments.program))
    if command == "savers":
        return saver_variables(arguments.info)
    if command == "saver-settings":
        return saver_settings(arguments.info, arguments.executable)
    if command == "recipes":
        return recipes(arguments.program, read_program(arguments.info))
    if command == "desktop":
        return desktop_entry(arguments.program, read_program(arguments.info),
                             arguments.app_id_prefix)
    if command == "man":
        collection = read_collection(arguments.collection, arguments.version)
        return man_page(arguments.program, read_program(arguments.info),
                        read_host(arguments.host), collection.one("name"), arguments.package,
                        arguments.version, arguments.see_also)
    collection = read_collection(arguments.collection, arguments.version)
    programs = named_programs(arguments.program)
    if command == "collection":
        return collection_variables(collection)
    if command == "changelog":
        return changelog(collection, arguments.package, arguments.version, arguments.release,
                         arguments.maintainer)
    if not programs:
        raise InfoError(f"{command} needs at least one --program")
    if command == "metainfo":
        return metainfo(collection, programs, arguments.app_id_prefix, arguments.collection_id,
                        arguments.version)
    return package_description(collection, programs)


def main(argv):
    arguments = parse_arguments(argv)
    try:
        text = make_text(arguments)
    except InfoError as error:
        print(f"info_text: {error}", file=sys.stderr)
        return 1
    if arguments.output:
        with open(arguments.output, "w", encoding="utf-8", newline="\n") as file:
            file.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
