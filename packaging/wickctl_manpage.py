#!/usr/bin/env python3
"""Writes the manual page wickctl(1) from the program's own texts.

    wickctl_manpage.py WICKCTL README.md OUT

The commands, their usage lines, descriptions and arguments come from
`WICKCTL --help` and `WICKCTL commands --json`, so the page says what
`--help` says; the exit statuses come from the table under "## Exit
statuses" in README.md, the one place they are written down.
"""
import json
import re
import subprocess
import sys


def run(program, *args):
    return subprocess.run([program, *args], check=True, capture_output=True, text=True).stdout


def roff(text):
    """Text for a roff line: backslashes escaped, every hyphen a plain
    ASCII one (as in option and command names, which readers copy), no line
    taken for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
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


def arg_help(arg):
    parts = [arg["help"]] if arg["help"] else []
    if arg.get("values"):
        parts.append("[possible values: " + ", ".join(arg["values"]) + "]")
    if arg.get("default") and arg["takes_value"]:
        parts.append("[default: " + arg["default"] + "]")
    return " ".join(parts)


def args_section(args):
    lines = []
    for arg in args:
        lines += [".TP", arg_term(arg), roff(arg_help(arg))]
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


def page(program, readme):
    document = json.loads(run(program, "commands", "--json"))
    help_text = run(program, "--help")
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
    out += args_section(document["global_args"])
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
            out += args_section(path["args"])
            out += [".RE"]
    out += [".SH EXIT STATUS"]
    for status, meaning in exit_statuses(readme):
        out += [".TP", ".B " + status, roff(meaning)]
    out += [".SH SEE ALSO",
            "The README, /usr/share/doc/wickctl/README.md.gz, with a tour of the commands and the JSON output for scripts."]
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: wickctl_manpage.py WICKCTL README.md OUT")
    program, readme_path, out_path = sys.argv[1:]
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    text = page(program, readme)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
