#!/usr/bin/env python3
"""Checks of tools/info_text/info_text.py: what it makes of a small fixture (info_text/*.info),
compared with the reviewed texts in info_text/expected/, its wrapping and escaping, and its
messages about malformed .info files.

After a deliberate change of the texts, write the expected files again and review their diff:
  tests/tools/info_text_test.py --update
"""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "info_text"))
import info_text  # noqa: E402

FIXTURE = os.path.join(HERE, "info_text")
EXPECTED = os.path.join(FIXTURE, "expected")
UPDATE = "--update" in sys.argv


def fixture(name):
    return os.path.join(FIXTURE, name)


PROGRAMS = ["--program", "demo=" + fixture("demo.info"), "--program", "other=" + fixture("other.info")]

# Each expected file and the command line that makes it.
OUTPUTS = {
    "demo.help.txt": ["help", "demo", fixture("demo.info")],
    "demo.6": ["man", "demo", fixture("demo.info"), fixture("host.info"),
               fixture("collection.info"), "--package", "demo-pkg", "--version", "2.5",
               "--see-also", "other"],
    "demo.desktop": ["desktop", "demo", fixture("demo.info"), "--app-id-prefix", "org.example"],
    "metainfo.xml": ["metainfo", fixture("collection.info"), "--version", "2.5", *PROGRAMS,
                     "--app-id-prefix", "org.example", "--collection-id", "org.example.demos"],
    "description.txt": ["description", fixture("collection.info"), "--version", "2.5", *PROGRAMS],
    "changelog": ["changelog", fixture("collection.info"), "--version", "2.5", "--package",
                  "demo-pkg", "--release", "3", "--maintainer", "A B <a@b.example>"],
    "demo.cmake": ["recipes", "demo", fixture("demo.info")],
    "savers.cmake": ["savers", fixture("savers.info")],
    "page_keys.json": ["page-keys", "--program", "other=" + fixture("other.info")],
    "demo-lines.xml": ["saver-settings", fixture("savers.info"), "demo-lines"],
    "demo-beeps.xml": ["saver-settings", fixture("savers.info"), "demo-beeps"],
    "option_rows.h.txt": ["options", fixture("host.info")],
}


def run(arguments):
    """The generator's status, the text it wrote and its message."""
    with tempfile.TemporaryDirectory() as folder:
        output = os.path.join(folder, "out")
        stderr = sys.stderr
        with open(os.path.join(folder, "err"), "w+", encoding="utf-8") as err:
            sys.stderr = err
            try:
                status = info_text.main(["--output", output, *arguments])
            finally:
                sys.stderr = stderr
            err.seek(0)
            message = err.read()
        text = None
        if os.path.exists(output):
            with open(output, encoding="utf-8") as file:
                text = file.read()
    return status, text, message


class Outputs(unittest.TestCase):
    def test_the_fixture_gives_the_reviewed_texts(self):
        for name, arguments in OUTPUTS.items():
            with self.subTest(name):
                status, text, message = run(arguments)
                self.assertEqual((status, message), (0, ""))
                path = os.path.join(EXPECTED, name)
                if UPDATE:
                    with open(path, "w", encoding="utf-8", newline="\n") as file:
                        file.write(text)
                with open(path, encoding="utf-8") as file:
                    self.assertEqual(text, file.read())


class Wrapping(unittest.TestCase):
    def test_lines_break_at_blanks_within_the_width(self):
        cases = [
            # text, width, indent, expected
            ("aa bb cc", 5, 0, "aa bb\ncc"),
            ("aa bb cc", 4, 2, "aa\n  bb\n  cc"),
            ("aa  bb", 10, 0, "aa bb"),  # runs of blanks become one
            ("toolongword x", 4, 0, "toolongword\nx"),  # a longer word has a line of its own
            ("aaaa bbbb", 9, 0, "aaaa bbbb"),  # exactly the width fits
            ("", 10, 0, ""),
        ]
        for text, width, indent, expected in cases:
            with self.subTest(text=text, width=width):
                self.assertEqual(info_text.wrap(text, width, indent), expected)

    def test_help_keeps_the_key_column_and_wraps_the_effects_after_it(self):
        info = info_text.parse_info("t.info", [
            "name: n", "generic-name: g", "summary: S", "keywords: k", "paragraph: p",
            "key: k | " + "word " * 30, "key: " + "x" * 23 + " | short", "leave: l",
            "picture: p 1", "icon: p 0 0 1"], info_text.PROGRAM_FIELDS)
        lines = info_text.help_text("t", info).split("\n")
        self.assertEqual(lines[3], "  k" + " " * 22 + " ".join(["word"] * 14))
        self.assertTrue(all(len(line) <= 98 for line in lines))
        self.assertEqual(lines[4:8], [" " * 25 + " ".join(["word"] * 14), " " * 25 + "word word",
                                      "  " + "x" * 23, " " * 25 + "short"])


class Escaping(unittest.TestCase):
    def test_roff(self):
        cases = [
            ("a-b", "a\\-b"),
            ("back\\slash", "back\\eslash"),
            (".TH at the start", "\\&.TH at the start"),
            ("'quote at the start", "\\&'quote at the start"),
            ("a . or ' later", "a . or ' later"),
        ]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(info_text.roff(text), expected)
        self.assertEqual(info_text.roff_option("--window WxH"), "\\fB\\-\\-window\\fR \\fIWxH\\fR")
        self.assertEqual(info_text.roff_quoted('say "hi"'), "say \\(dqhi\\(dq")

    def test_xml_and_desktop_values(self):
        self.assertEqual(info_text.xml("a & <b> \"c\""), "a &amp; &lt;b&gt; &quot;c&quot;")
        self.assertEqual(info_text.desktop_value("a\\b"), "a\\\\b")

    def test_cmake_and_shell_words_hold_any_text(self):
        self.assertEqual(info_text.cmake_text("a]]b]=]c"), "[==[a]]b]=]c]==]")
        self.assertEqual(info_text.shell_words(["it's", "$x"]), "'it'\\''s' '$x'")


class Errors(unittest.TestCase):
    def write(self, folder, text):
        path = os.path.join(folder, "bad.info")
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        return path

    def test_a_malformed_file_is_named_with_its_line(self):
        with open(fixture("other.info"), encoding="utf-8") as file:
            good = file.read()
        every = ("help", "recipes")
        cases = [
            # text of the file, the commands that read what is wrong, the message after the file
            ("\n# comment\n\nno colon here\n", every, ':4: not a "field: text" line: no colon here'),
            (good + "colour: red\n", every, ':10: unknown field "colour"'),
            ("  a continued line without a field\n", every, ':1: not a "field: text" line'),
            (good + "summary: a second one\n", every, ':10: more than one "summary" field'),
            (good.replace("leave: q quits.\n", ""), every, ': needs a "leave" field'),
            (good.replace("key: q | quits", "key: q quits"), ("help",),
             ':6: not "TERM | TEXT": q quits'),
            (good.replace("picture: other 1", "picture: other soon"), ("recipes",),
             ':8: not a picture "NAME SECONDS [KEY SCRIPT]"'),
            (good.replace("icon: other 1 2 3", "icon: other 1 2"), ("recipes",),
             ':9: not an icon "PICTURE X Y SIZE [lines|text]"'),
            (good.replace("icon: other 1 2 3", "icon: else 1 2 3"), ("recipes",),
             ":9: the icon names no picture of this program: else"),
            (good.replace("picture: other 1", "picture: other 1 a;b"), ("recipes",),
             ":8: a picture's options must not contain ;"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for text, commands, expected in cases:
                path = self.write(folder, text)
                for command in commands:
                    with self.subTest(expected, command=command):
                        status, output, message = run([command, "other", path])
                        self.assertEqual(status, 1)
                        self.assertIsNone(output)  # nothing is written
                        self.assertTrue(message.startswith(f"info_text: {path}{expected}"),
                                        message)

    def test_a_malformed_option_table_is_named_with_its_line(self):
        with open(fixture("host.info"), encoding="utf-8") as file:
            good = file.read()
        cases = [
            # text of the file, the message after the file
            (good.replace("hosts: window headless\n", ""), ':7: --size needs a "hosts" field'),
            (good.replace("help: run without one\n", ""), ':19: --headless needs a "help" field'),
            (good.replace("hosts: window headless", "hosts: window screen"),
             ":8: hosts are some of window terminal headless, each once: window screen"),
            (good.replace("hosts: window headless", "hosts: window window"),
             ":8: hosts are some of window terminal headless"),
            (good.replace("hosts: window headless", "hosts:"), ":8: hosts are some of"),
            (good.replace("help: the window's size\n", "help: one\nhelp: two\n"),
             ':10: "help" belongs right after an option\'s other fields'),
            (good.replace("help-group:\n", "help-note: a note\nhelp-group:\n"),
             ":2: a help-note before the first help-group"),
            (good.replace("help-group:\n", ""), ":2: an option before the first help-group"),
            (good.replace("option: --out FILE", "option: --size FILE"), ":22: --size comes twice"),
            (good.replace("option: --out FILE", "option: -o FILE"),
             ':22: not an option "--NAME [ARGUMENT]": -o FILE'),
            (good.replace("option: --out FILE", "option: --out FILE NAME"),
             ':22: not an option "--NAME [ARGUMENT]"'),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for text, expected in cases:
                path = self.write(folder, text)
                for command in (["options", path],
                                ["man", "demo", fixture("demo.info"), path,
                                 fixture("collection.info"), "--package", "p", "--version",
                                 "2.5"]):
                    with self.subTest(expected, command=command[0]):
                        status, output, message = run(command)
                        self.assertEqual(status, 1)
                        self.assertIsNone(output)
                        self.assertTrue(message.startswith(f"info_text: {path}{expected}"),
                                        message)

    def test_the_hosts_paragraph_names_what_each_host_takes(self):
        host = info_text.read_host(fixture("host.info"))
        options, _ = info_text.option_table(host)
        self.assertEqual(
            info_text.hosts_paragraph(options),
            "--help goes with every host. Without --terminal or --headless the program runs in "
            "the window, which takes every other option but --out; with --terminal only --quiet "
            "goes along; with --headless only --size and --out go along. Any other option is refused "
            "with exit status 2 and a message that names it and the host.")

    def test_a_key_the_page_cannot_type_is_named(self):
        status, output, message = run(["page-keys", "--program", "demo=" + fixture("demo.info")])
        self.assertEqual(status, 1)
        self.assertIsNone(output)
        self.assertIn('demo.info:10: the page has no key "a key with a long name here"', message)

    def test_the_release_must_name_the_version_and_a_real_day(self):
        with tempfile.TemporaryDirectory() as folder:
            base = "name: n\nsummary: s\nparagraph: p\n"
            for release, expected in [("2.4 2024-02-29", ':4: the release must be "2.5 YYYY-MM-DD"'),
                                      ("2.5 2023-02-29", ":4: no such day: 2.5 2023-02-29")]:
                with self.subTest(release):
                    path = self.write(folder, base + "release: " + release + "\n")
                    status, _, message = run(["changelog", path, "--version", "2.5", "--package",
                                              "p", "--release", "1", "--maintainer", "m"])
                    self.assertEqual(status, 1)
                    self.assertTrue(message.startswith(f"info_text: {path}{expected}"), message)


if __name__ == "__main__":
    unittest.main(argv=[arg for arg in sys.argv if arg != "--update"])
