#!/usr/bin/env python3
"""The README's option tables against the option table in hosts/host.info: every option has a
row there, and each row writes the option and its argument as the table does."""

import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "info_text"))
import info_text  # noqa: E402

SECTIONS = ("### Command line", "### Headless runs")


def readme_terms(text):
    """The first column of the option tables in the README's sections on the command line."""
    terms = []
    for heading in SECTIONS:
        start = text.index(heading + "\n")
        end = text.find("\n#", start + len(heading))
        for row in re.findall(r"^\| `(--[^`]+)` \|", text[start:end], re.MULTILINE):
            terms.append(row)
    return terms


class ReadmeOptions(unittest.TestCase):
    def test_every_option_has_a_row_written_as_the_table_writes_it(self):
        options, _ = info_text.option_table(info_text.read_host(
            os.path.join(ROOT, "hosts", "host.info")))
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as file:
            terms = readme_terms(file.read())
        table = {option.term() for option in options}
        self.assertEqual([term for term in terms if term not in table], [])
        self.assertEqual(sorted(table - set(terms)), [])


if __name__ == "__main__":
    unittest.main()
