#!/usr/bin/env python3
"""Writes the manual page wickctl(1) from the program's own texts.

    wickctl_manpage.py WICKCTL DOC_TABLES README.md OUT

The commands, their usage lines, descriptions and arguments come from
`WICKCTL --help`, `WICKCTL PATH --help` and `WICKCTL commands --json`, so
the page says what `--help` says; the environment variables and files from
the tables DOC_TABLES prints, the ones the program and its tests keep; the
exit statuses from the table under "## Exit statuses" in README.md, the one
place they are written down.

The page is ASCII, so that it reads the same in every locale: a character
beyond ASCII is written as groff's escape for it, or, where groff's ASCII
output has no glyph for it, as the ASCII it stands for.
"""
import concurrent.futures
import json
import re
import subprocess
import sys

# Characters that groff cannot print without a UTF-8 output device.
ASCII_FORMS = {"\u2026": "..."}


def run(program, *args):
    return subprocess.run([program, *args], check=True, capture_output=True, text=True).stdout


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


def option(text):
    """An option name in bold, its hyphens as minus signs."""
    return "\\fB" + text.replace("-", "\\-") + "\\fR"


def arg_term(arg):
    """The roff of an argument's term: <NAME> or its options and value."""
    if arg["positional"]:
        term = "<" + arg["name"].upper() + ">"
        return term + "..." if arg["multiple"] else term
    term = option("--" + arg["long"])
    if arg.get("short"):
        term = option("-" + arg["short"]) + ", " + term
    if arg["takes_value"]:
        term += " <" + arg["name"].upper() + ">"
    return term


# An option line of `--help` that names the option's environment variable.
ENV_NOTE = re.compile(r"^  (?:-\w, |    )--([\w-]+)\b.*\[env: ([A-Za-z0-9_]+)[=\]]")


def env_notes(help_text):
    """{long option name: environment variable} of one `--help` text."""
    return {m.group(1): m.group(2) for m in map(ENV_NOTE.match, help_text.splitlines()) if m}


def arg_help(arg, envs):
    parts = [arg["help"]] if arg["help"] else []
    if not arg["positional"] and arg.get("long") in envs:
        parts.append("[env: " + envs[arg["long"]] + "]")
    if arg.get("values"):
        parts.append("[possible values: " + ", ".join(arg["values"]) + "]")
    if arg.get("default") and arg["takes_value"]:
        parts.append("[default: " + arg["default"] + "]")
    return " ".join(parts)


def args_section(args, envs):
    lines = []
    for arg in args:
        lines += [".TP", arg_term(arg), roff(arg_help(arg, envs))]
    return lines


def path_env_notes(program, paths):
    """{command path: its env notes}, from each path's `--help`."""
    def notes(path):
        return path, env_notes(run(program, *path.split(" "), "--help"))
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        return dict(pool.map(notes, paths))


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
    document = json.loads(run(program, "commands", "--json"))
    help_text = run(program, "--help")
    global_envs = env_notes(help_text)
    path_envs = path_env_notes(program, [path["name"] for path in document["commands"]])
    summary = help_text.splitlines()[0]
    paths = document["commands"]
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
    out += args_section(document["global_args"], global_envs)
    out += [".TP", "\\fB\\-h\\fR, \\fB\\-\\-help\\fR", "Print help",
            ".TP", "\\fB\\-V\\fR, \\fB\\-\\-version\\fR", "Print version",
            ".SH COMMANDS"]
    for name, about in top_commands(help_text):
        out += [".SS " + roff(name), roff(about)]
        for path in paths:
            if path["name"] != name and not path["name"].startswith(name + " "):
                continue
            out += [".PP", "\\fB" + roff(path["usage"]) + "\\fR", ".RS"]
            if path["about"] and path["about"] != about:
                out += [".PP", roff(path["about"])]
            out += args_section(path["args"], path_envs[path["name"]])
            out += [".RE"]
    out += [".SH EXIT STATUS"]
    for status, meaning in exit_statuses(readme):
        out += [".TP", ".B " + status, roff(meaning)]
    tables = doc_tables(tables_program)
    out += table_section("ENVIRONMENT", tables["ENVIRONMENT"])
    out += table_section("FILES", tables["FILES"])
    out += [".SH SEE ALSO",
            "The README, /usr/share/doc/wickctl/README.md.gz, with a tour of the commands and the JSON output for scripts."]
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
