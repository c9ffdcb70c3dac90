#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page of veldim-lists against the tool's own --help: every command of
# "veldim-lists --help" has a subsection under COMMANDS, every long option of
# "veldim-lists --help" is a tagged paragraph under OPTIONS, and every long option of
# "veldim-lists COMMAND --help" that is not one of those is a tagged paragraph in that
# command's subsection; and the page describes nothing that --help does not have.
# Usage: manpage.py <veldim-lists binary> <veldim-lists.1>
import re
import subprocess
import sys

tool, page = sys.argv[1], sys.argv[2]
page_name = page.rsplit("/", 1)[-1]


def help_text(*args):
    run = subprocess.run([tool, *args, "--help"], capture_output=True, text=True, timeout=30)
    if run.returncode != 0:
        sys.exit(f"FAIL: veldim-lists {' '.join(args + ('--help',))} ended with status {run.returncode}")
    return run.stdout


def help_section(text, title):
    """The lines of a --help section, from its title to the next blank line."""
    lines = text.split("\n")
    if title not in lines:
        sys.exit(f"FAIL: the help has no section \"{title}\":\n{text}")
    body = lines[lines.index(title) + 1:]
    return body[:body.index("")] if "" in body else body


def help_options(text):
    options = set()
    for line in help_section(text, "Options:"):
        m = re.match(r"  (-\S.*?)(?:\s{2,}|$)", line)  # "  -f, --format <format>  text"
        if m:
            options |= set(re.findall(r"--[a-z][a-z-]*", m.group(1)))
    return options


def help_commands(text):
    return [m.group(1) for line in help_section(text, "Commands:")
            if (m := re.match(r"  ([a-z]\S*)", line))]


def man_sections(path):
    """{section: {subsection or "": [tag lines of .TP paragraphs]}} of a man page source."""
    sections, section, sub, tag_next = {}, None, "", False
    for raw in open(path, encoding="utf-8"):
        line = raw.rstrip("\n").replace("\\-", "-")
        line = re.sub(r"\\f[BIRP]", "", line)
        if line.startswith(".SH "):
            section, sub = line[4:].strip('" '), ""
            sections[section] = {"": []}
        elif line.startswith(".SS ") and section:
            sub = line[4:].strip('" ').split()[0]
            sections[section][sub] = []
        elif line.startswith(".TP"):
            tag_next = True
            continue
        elif tag_next and section:
            sections[section][sub].append(line)
        tag_next = False
    return sections


def long_options(tags):
    return {o for tag in tags for o in re.findall(r"--[a-z][a-z-]*", tag)}


main_help = help_text()
commands = help_commands(main_help)
global_options = help_options(main_help)
sections = man_sections(page)
faults = []
if "OPTIONS" not in sections or "COMMANDS" not in sections:
    sys.exit(f"FAIL: {page_name} has no OPTIONS or no COMMANDS section")

man_global = long_options(sections["OPTIONS"][""])
for o in sorted(global_options - man_global):
    faults.append(f"veldim-lists --help has {o}, which {page_name} does not list under OPTIONS")
for o in sorted(man_global - global_options):
    faults.append(f"{page_name} lists {o} under OPTIONS, which veldim-lists --help does not have")

man_commands = [c for c in sections["COMMANDS"] if c]
for c in commands:
    if c not in man_commands:
        faults.append(f"veldim-lists --help names the command {c}, which {page_name} does not "
                      "describe under COMMANDS")
for c in man_commands:
    if c not in commands:
        faults.append(f"{page_name} describes the command {c} under COMMANDS, which "
                      "veldim-lists --help does not name")

for c in commands:
    own = help_options(help_text(c)) - global_options
    described = long_options(sections["COMMANDS"].get(c, []))
    for o in sorted(own - described):
        faults.append(f"veldim-lists {c} --help has {o}, which {page_name} does not list under {c}")
    for o in sorted(described - own):
        faults.append(f"{page_name} lists {o} under {c}, which veldim-lists {c} --help does not have")

if faults:
    print("\n".join("FAIL: " + f for f in faults))
    sys.exit(1)
print(f"manpage: {len(commands)} commands and {len(global_options)} options of veldim-lists --help, "
      f"{sum(len(help_options(help_text(c)) - global_options) for c in commands)} options of the "
      f"commands, each in {page_name}, and nothing more")
