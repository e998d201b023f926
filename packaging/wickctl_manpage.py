#!/usr/bin/env python3
"""Writes the manual page wickctl(1) from the program's own texts.

    wickctl_manpage.py WICKCTL DOC_TABLES README.md OUT

The commands, their usage lines and descriptions come from
`WICKCTL commands --json` and `WICKCTL --help`; each command's arguments,
and the options every command takes, are the rows of the Arguments and
Options of its `--help`, each term and its text as `--help` prints them,
so the page says what `--help` says; the environment variables and files
from the tables DOC_TABLES prints, the ones the program and its tests keep;
the exit statuses from the table under "## Exit statuses" in README.md, the
one place they are written down. The program runs without the variables of
the ENVIRONMENT table, and the page names each variable an argument takes
without a value: what the build's environment held is no reader's.

The page is ASCII, so that it reads the same in every locale: a character
beyond ASCII is written as groff's escape for it, or, where groff's ASCII
output has no glyph for it, as the ASCII it stands for.
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys

# Characters that groff cannot print without a UTF-8 output device.
ASCII_FORMS = {"\u2026": "..."}


def run(program, *args, env=None):
    return subprocess.run([program, *args], check=True, capture_output=True, text=True, env=env).stdout


def roff(text):
    """Text for a roff line: backslashes escaped, every hyphen a plain
    ASCII one (as in option and command names, which readers copy), no line
    taken for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = "".join(c if ord(c) < 128 else ASCII_FORMS.get(c, "\\[u%04X]" % ord(c)) for c in text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def top_commands(help_text):
    """The (name, description) rows of the Commands list of `--help`."""
    rows, inside = [], False
    for line in help_text.splitlines():
        if line == "Commands:":
            inside = True
        elif inside and not line.strip():
            break
        elif inside:
            name, _, about = line.strip().partition(" ")
            if name != "help":
                rows.append((name, about.strip()))
    return rows


def term(text):
    """The roff of an argument's term as `--help` prints it: its option
    names in bold, hyphens as minus signs, the rest (value names, "...")
    as it stands."""
    words = []
    for word in text.split(" "):
        if word.startswith("-"):
            name, comma = (word[:-1], ",") if word.endswith(",") else (word, "")
            words.append("\\fB" + roff(name) + "\\fR" + comma)
        else:
            words.append(roff(word))
    return " ".join(words)


HELP_SECTIONS = ("Arguments:", "Options:")
# The value of a variable as `--help` shows it, "[env: NAME=VALUE]": empty,
# as the program runs here without the variable.
ENV_VALUE = re.compile(r"\[env: ([A-Za-z0-9_]+)=\]")


def help_rows(help_text):
    """The (term, text) rows of the Arguments and Options of a `--help`
    text, in its order: each row is the term, a gap of two spaces or more,
    and its text, which the term never holds."""
    rows, inside = [], False
    for line in help_text.splitlines():
        if line in HELP_SECTIONS:
            inside = True
        elif inside and line.startswith("  "):
            left, _, text = line.strip().partition("  ")
            text = ENV_VALUE.sub(r"[env: \1]", text.strip())
            if re.search(r"\[env: [A-Za-z0-9_]+=", text):
                sys.exit("wickctl --help shows a variable's value: " + line)
            rows.append((left, text))
        else:
            inside = False
    return rows


def long_name(left):
    """The long option of a row's term ("--ca-cert <FILE>": "ca-cert"), or
    None for a positional."""
    match = re.search(r"(?:^|\s)--([\w-]+)", left)
    return match.group(1) if match else None


def own_rows(path, rows, global_longs):
    """The rows of a command's own arguments, those the registry lists for
    it: its help's rows less the global options and the help option. Stops
    the build when the two disagree."""
    own = [(left, text) for left, text in rows if long_name(left) not in global_longs | {"help"}]
    listed = [arg.get("long") for arg in path["args"]]
    shown = [long_name(left) for left, _ in own]
    if sorted(map(str, listed)) != sorted(map(str, shown)):
        sys.exit(f"wickctl {path['name']} --help: arguments {shown}, the registry's {listed}")
    return own


def args_section(rows):
    lines = []
    for left, text in rows:
        lines += [".TP", term(left), roff(text)]
    return lines


def path_rows(program, paths, env):
    """{command path: its `--help` rows}."""
    def rows(path):
        return path, help_rows(run(program, *path.split(" "), "--help", env=env))
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        return dict(pool.map(rows, paths))


def doc_tables(tables_program):
    """The (name, text) rows of the ENVIRONMENT and FILES tables."""
    sections = {"ENVIRONMENT": [], "FILES": []}
    for line in run(tables_program).splitlines():
        section, name, text = line.split("\t")
        sections[section].append((name, text))
    if not all(sections.values()):
        sys.exit("wickctl_doc_tables: an empty ENVIRONMENT or FILES table")
    return sections


def table_section(heading, rows):
    lines = [".SH " + heading]
    for name, text in rows:
        lines += [".TP", "\\fB" + roff(name) + "\\fR", roff(text)]
    return lines


def exit_statuses(readme):
    section = readme.split("\n## Exit statuses\n", 1)[1].split("\n## ", 1)[0]
    rows = []
    for line in section.splitlines():
        # A "|" inside a cell is written "\\|".
        cells = [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line.strip().strip("|"))]
        if len(cells) == 2 and cells[0].isdigit():
            rows.append((cells[0], re.sub(r"`([^`]*)`", r"\1", cells[1])))
    if not rows:
        sys.exit("README.md: no exit status table under '## Exit statuses'")
    return rows


def page(program, tables_program, readme):
    tables = doc_tables(tables_program)
    read = {name for name, _ in tables["ENVIRONMENT"]}
    env = {name: value for name, value in os.environ.items() if name not in read}
    document = json.loads(run(program, "commands", "--json", env=env))
    help_text = run(program, "--help", env=env)
    global_longs = {arg["long"] for arg in document["global_args"]}
    paths = document["commands"]
    rows = path_rows(program, [path["name"] for path in paths], env)
    summary = help_text.splitlines()[0]
    out = [
        '.TH WICKCTL 1 "" "wickctl ' + document["version"] + '" "User Commands"',
        ".SH NAME",
        "wickctl \\- " + roff(summary[0].lower() + summary[1:]),
        ".SH SYNOPSIS",
        ".B wickctl",
        "[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR]",
        ".SH DESCRIPTION",
        roff(summary + "."),
        "Each command below shows its usage, what it does and its arguments; "
        "\\fBwickctl\\fR \\fICOMMAND\\fR \\fB--help\\fR shows the same.".replace("--", "\\-\\-"),
        ".SH OPTIONS",
        "These options are taken by every command.",
    ]
    out += args_section(help_rows(help_text))
    out += [".SH COMMANDS"]
    for name, about in top_commands(help_text):
        out += [".SS " + roff(name), roff(about)]
        for path in paths:
            if path["name"] != name and not path["name"].startswith(name + " "):
                continue
            out += [".PP", "\\fB" + roff(path["usage"]) + "\\fR", ".RS"]
            if path["about"] and path["about"] != about:
                out += [".PP", roff(path["about"])]
            out += args_section(own_rows(path, rows[path["name"]], global_longs))
            out += [".RE"]
    out += [".SH EXIT STATUS"]
    for status, meaning in exit_statuses(readme):
        out += [".TP", ".B " + status, roff(meaning)]
    out += table_section("ENVIRONMENT", tables["ENVIRONMENT"])
    out += table_section("FILES", tables["FILES"])
    out += [".SH SEE ALSO",
            "The README, /usr/share/doc/wickctl/README.md.gz, with a tour of the commands and the JSON output for scripts;",
            "how each importer reads agent configurations, /usr/share/doc/wickctl/IMPORTERS.md.gz."]
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: wickctl_manpage.py WICKCTL DOC_TABLES README.md OUT")
    program, tables_program, readme_path, out_path = sys.argv[1:]
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    text = page(program, tables_program, readme)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
