#!/usr/bin/env python3
"""The Hiera and Beats imports against the agents' own loaders.

A developer's tool, not a test of the suite: it needs Puppet and go-yaml,
which the test run does not install. Generated Hiera trees (hiera.yaml and
its data files) are looked up with Puppet's own lookup, run in one Ruby
process (puppet_lookup.rb), for every telegraf:: key the import reads and
for two hosts whose facts differ; generated Filebeat files are read with
go-yaml v2 as the Beats read their configuration (go_yaml_read/, built
from Debian's golang-gopkg-yaml.v2-dev). The same files are imported with
the program into a scratch working copy.

What the loader gives is written back as plain YAML, every scalar quoted
or typed beyond doubt (and, for Hiera, every "%{" written so that a lookup
gives it back), and imported too: the layers of that import are what the
layers of the generated file must be. Each file is then one of:

  same         both read it, and the layers are those of what the loader gives
  both refuse  the loader refuses it (the lookup fails, go-yaml fails or
               gives a key that is not a text) and the import refuses it
  silent       both read it, and the import writes other values
  under        the import writes layers where the loader refuses the file
  over         the import refuses what the loader reads, for the reason it
               states (grouped; "the value itself" where the plain form of
               the loader's value is refused too, as a value no layer holds)

A key the import leaves out as one Hiera fills in per host is left out of
the comparison, and counted as "over" when the lookup gives both hosts the
same value; a value that differs between the hosts and is imported is
silent.

Usage:
  agent_loaders_differential.py WICKCTL [--seed N] [--documents N]
                                [--workers N] [--only hiera|beats]
                                [--examples N] [--no-reduce] [--files N,N...]

--documents is the number of files per importer (2000), --workers the
processes run side by side (at most 3); --files runs only the files of
those numbers of the draw that --seed and --documents make, to see a
finding again. Each silent or under file is
grouped by what differs; for each group the first few examples are cut
down, line by line, to a smallest file that stays in its group, and shown
with what each side gives. A loader that is not installed is skipped with
a word (Debian: puppet; golang-go and golang-gopkg-yaml.v2-dev); with
neither, the tool exits 77.
"""

import argparse
import base64
import collections
import concurrent.futures
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

try:
    import ruamel.yaml  # noqa: F401
except ImportError:
    # The generators' module loads ruamel.yaml for its Vector reader, which
    # is not used here: a stand-in lets it load where ruamel is missing.
    import types
    ruamel = types.ModuleType("ruamel")
    ruamel.yaml = types.ModuleType("ruamel.yaml")
    ruamel.yaml.YAML = None
    sys.modules.update({"ruamel": ruamel, "ruamel.yaml": ruamel.yaml})
import yaml_differential as gen  # noqa: E402  (the generators; exits 77 without PyYAML or tomllib)

SKIP = 77
GO_YAML_SOURCE = "/usr/share/gocode/src/gopkg.in/yaml.v2"



def hiera_keys():
    """The telegraf:: keys the Hiera import reads, from its own tables (its
    sections and the agent's settings), so that a key it learns is looked
    up here too."""
    with open(os.path.join(HERE, "..", "hiera", "hiera_import.cc"), encoding="utf-8") as f:
        source = f.read()
    keys = []
    for table in ["kSections", "kAgentSettings"]:
        found = re.search(table + r" = \{(.*?)\};", source, re.DOTALL)
        if not found:
            raise SystemExit(f"hiera_import.cc no longer holds the table {table} this tool reads")
        keys += ["telegraf::" + key for key in re.findall(r'"([a-z_]+)"', found.group(1))]
    return keys


HIERA_KEYS = hiera_keys()


# ---------------------------------------------------------------- the loaders

def puppet_missing():
    if not shutil.which("ruby"):
        return "ruby is not installed (Debian: puppet)"
    probe = subprocess.run(["ruby", "-e", "require 'puppet'"], capture_output=True)
    if probe.returncode != 0:
        return "Puppet's Ruby library is not installed (Debian: puppet)"
    return None


def go_yaml_missing():
    if not shutil.which("go"):
        return "go is not installed (Debian: golang-go)"
    if not os.path.isdir(GO_YAML_SOURCE):
        return f"go-yaml v2 is not installed in {GO_YAML_SOURCE} (Debian: golang-gopkg-yaml.v2-dev)"
    return None


def build_go_yaml_reader(scratch):
    """The Go reader, built from Debian's go-yaml without the network."""
    out = os.path.join(scratch, "go_yaml_read")
    env = dict(os.environ, GO111MODULE="off", GOPATH="/usr/share/gocode", GOCACHE=os.path.join(scratch, "gocache"),
               CGO_ENABLED="0")
    result = subprocess.run(["go", "build", "-o", out, "."], cwd=os.path.join(HERE, "go_yaml_read"), env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"the go-yaml reader does not build:\n{result.stderr}")
    return out


class LineProcess:
    """A loader process that answers one JSON line with one JSON line."""

    def __init__(self, command):
        self.command = command
        self.process = None

    def ask(self, request):
        if self.process is None or self.process.poll() is not None:
            self.process = subprocess.Popen(self.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL, text=True, encoding="utf-8")
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        while True:
            line = self.process.stdout.readline()
            if not line:
                self.process = None
                return None
            if line.startswith('{"id"'):
                return json.loads(line)

    def close(self):
        if self.process is not None:
            self.process.stdin.close()
            self.process.wait()


# ------------------------------------------------------------ loader values

class Unrepresentable(Exception):
    """A value the loader gives that no plain YAML of a data file writes."""


def decoded(value):
    """A tagged value of a loader, as Python values: a hash is a list of
    (key, value) pairs, a float a float, bytes bytes, an object a tuple."""
    if isinstance(value, list):
        return [decoded(v) for v in value]
    if isinstance(value, dict):
        if "$hash" in value:
            return Hash((decoded_key(k), decoded(v)) for k, v in value["$hash"])
        if "$float" in value:
            return float(value["$float"])
        if "$bytes" in value:
            return base64.b64decode(value["$bytes"])
        return ("object", value.get("$object"), value.get("text"))
    return value


class Hash(list):
    """A hash of the loader's, its pairs in order."""


class FloatKey(str):
    """A float key, by the text Ruby writes it as (Float#to_s)."""


def decoded_key(key):
    if isinstance(key, dict) and "$float" in key:
        return FloatKey(key["$float"])
    return decoded(key)


def float_text(value):
    if math.isnan(value):
        return ".nan"
    if math.isinf(value):
        return "-.inf" if value < 0 else ".inf"
    text = repr(value)
    if "e" in text and "." not in text.split("e")[0]:
        mantissa, exponent = text.split("e")
        text = mantissa + ".0e" + ("+" if not exponent.startswith("-") else "") + exponent.lstrip("+")
    elif "." not in text and "e" not in text:
        text += ".0"
    return text


# Characters a double-quoted scalar must write as escapes: the C0 and C1
# controls, DEL, the line breaks YAML 1.1 knows and the byte order mark.
def needs_escape(char):
    code = ord(char)
    return code < 0x20 or 0x7F <= code <= 0x9F or char in "\u2028\u2029\ufeff\\\""


def quoted(text):
    out = []
    for char in text:
        if char == "\\":
            out.append("\\\\")
        elif char == '"':
            out.append('\\"')
        elif needs_escape(char):
            out.append("\\x%02x" % ord(char) if ord(char) <= 0xFF else "\\u%04x" % ord(char))
        else:
            out.append(char)
    return '"' + "".join(out) + '"'


def plain_yaml(value, hiera):
    """A value of the loader as flow YAML that reads back as that value."""
    if isinstance(value, Hash):
        return "{" + ", ".join(plain_key(k, hiera) + ": " + plain_yaml(v, hiera) for k, v in value) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(plain_yaml(v, hiera) for v in value) + "]"
    if isinstance(value, bool):
        return "true" if value else "false"
    if value is None:
        return "null"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return float_text(value)
    if isinstance(value, str):
        # "%{" of the value, written so that Hiera's interpolation gives it back.
        return quoted(value.replace("%{", "%{literal('%')}{") if hiera else value)
    if isinstance(value, bytes):
        raise Unrepresentable("bytes that are not UTF-8 text")
    raise Unrepresentable(f"a {value[1]} ({value[2]})")


def plain_key(key, hiera):
    """A key as the module or the Beat is handed it: a text; Puppet's number
    keys are named as Ruby writes them (the driver gives a float's to_s)."""
    if isinstance(key, FloatKey) and hiera:
        return quoted(key)
    if isinstance(key, str) and not isinstance(key, FloatKey):
        return plain_yaml(key, hiera)
    if hiera and isinstance(key, int) and not isinstance(key, bool):
        return quoted(str(key))
    raise Unrepresentable(f"the key {key!r}")


# ---------------------------------------------------------------- the import

def run_import(program, agent, files):
    """(status, output, {relative path: parsed layer}) of an import of files."""
    target = {"hiera": "puppet", "filebeat": "filebeat.yml"}[agent]
    with gen.working_copy() as workdir:
        for relative, data in files.items():
            gen.write(workdir, relative, data)
        code, output = gen.run_status(program, workdir, ["import", agent, target])
        layers = {}
        if code == 0:
            for top, _, names in os.walk(os.path.join(workdir, "layers")):
                for name in names:
                    path = os.path.join(top, name)
                    with open(path, "rb") as f:
                        layers[os.path.relpath(path, workdir)] = gen.tomllib.load(f)
    return code, output, layers


def hiera_view(layers):
    """What the layers of a Hiera import give a host, as a lookup would:
    per instance and tag, the layer of the highest precedence holding it."""
    instances, tags = {}, {}
    for layer in sorted(layers.values(), key=lambda layer: -layer["spec"].get("precedence", 0)):
        for name, instance in layer["spec"].get("instances", {}).items():
            instances.setdefault(name, instance)
        for name, tag in layer["spec"].get("tags", {}).items():
            tags.setdefault(name, tag)
    return {"instances": instances, "tags": tags}


def beats_view(layers):
    return layers


REASON_NOISE = [(re.compile(r"/tmp/\S*/environments/d\d+/"), ""), (re.compile(r"/tmp/\S*/puppet/"), ""),
                (re.compile(r"^error: "), ""), (re.compile(r"cannot hold .*"), "cannot hold a value no layer holds"),
                (re.compile(r"line \d+(, column \d+)?"), "line N"), (re.compile(r"\d+"), "N"),
                (re.compile(r'"[^"]*"'), '"…"'), (re.compile(r"'[^']*'"), "'…'"),
                (re.compile(r"\S*(\[N\]|\.opt\S*|\.tN|\.gN)\S*"), "KEY")]


def reason_of(output):
    """The import's refusal, its names and numbers left out, to group by."""
    line = next((l for l in output.splitlines() if l.startswith("error") or "error:" in l), output.strip())
    line = line.split("\n")[0]
    for pattern, replacement in REASON_NOISE:
        line = pattern.sub(replacement, line)
    return line[:140]


# --------------------------------------------------------------- the compare

Outcome = collections.namedtuple("Outcome", "kind detail signature")


def interpolated_keys(output):
    """The telegraf:: keys the import left out as Hiera fills them in per host."""
    return set(re.findall(r"(telegraf::\w+) holds the interpolation .*? which Hiera fills in", output))


def looked_up_keys(output):
    """Those of them whose interpolation looks up another key."""
    return set(re.findall(r"(telegraf::\w+) holds the interpolation %\{\s*(?:lookup|hiera|alias)\(", output))


def loader_refusal(per_key):
    return next((f"{key}: {found['error']}" for key, found in per_key.items() if "error" in found), None)


def compare_hiera(program, puppet, tree):
    answer = puppet.ask({"id": tree["id"], "keys": HIERA_KEYS,
                         "files": {k: base64.b64encode(v).decode() for k, v in tree["files"].items()}})
    if answer is None or "failed" in answer:
        return Outcome("loader fault", str(answer and answer.get("failed")), "loader fault")
    files = {"puppet/" + k: v for k, v in tree["files"].items()}
    code, output, layers = run_import(program, "hiera", files)
    left_out = interpolated_keys(output) if code == 0 or "no data file" in output else set()
    host_a, host_b = ({k: v for k, v in host.items() if k not in left_out} for host in answer["hosts"])
    refused = loader_refusal(host_a) or loader_refusal(host_b)
    if refused:
        if code != 0:
            return Outcome("both refuse", refused, "")
        return Outcome("under", f"Puppet: {refused}\nimport: {output.strip()}", "under: " + reason_of(refused))
    varying = sorted(k for k in host_a if host_a[k] != host_b[k])
    if varying and code == 0:
        return Outcome("silent", f"{varying[0]} differs between hosts and is imported:\n  {host_a[varying[0]]}\n"
                                 f"  {host_b[varying[0]]}", "silent: a value that differs per host imported")
    # A key another key's value fills in (lookup, hiera, alias) may differ
    # per host through data these files do not hold: only facts are judged.
    by_facts = interpolated_keys(output) - looked_up_keys(output)
    constant = sorted(k for k in by_facts
                      if answer["hosts"][0].get(k) == answer["hosts"][1].get(k) and "value" in answer["hosts"][0][k])
    values = Hash((k, decoded(v["value"])) for k, v in host_a.items() if "value" in v)
    try:
        plain = "".join(f"{quoted(k)}: {plain_yaml(v, True)}\n" for k, v in values)
    except Unrepresentable as why:
        plain = None
        unrepresentable = str(why)
    puppet_view = None
    if plain is None:
        if code != 0:
            return Outcome("over", f"Puppet hands {unrepresentable}: {output.strip()}",
                           "over (the value itself): " + reason_of(output))
        return Outcome("silent", f"Puppet hands {unrepresentable}, the import wrote layers",
                       f"silent: Puppet hands a value no YAML writes ({unrepresentable.split(' (')[0]})")
    if values:
        p_code, p_output, p_layers = run_import(program, "hiera", {"puppet/hiera.yaml": gen.HIERA,
                                                                   "puppet/data/common.yaml": plain})
        if p_code != 0:
            if code != 0:
                return Outcome("over", f"{output.strip()}\n(Puppet's value refused too: {p_output.strip()})",
                               "over (the value itself): " + reason_of(output))
            return Outcome("silent", f"Puppet's value:\n{plain}is refused: {p_output.strip()}",
                           "silent: imported where Puppet's value is refused")
        puppet_view = hiera_view(p_layers)
    if code != 0:
        if puppet_view is None and "no data file" in output:
            return Outcome("same", "", "")
        return Outcome("over", output.strip(), "over: " + reason_of(output))
    if constant:
        return Outcome("over", f"{constant[0]} left out as filled in per host, the same on both",
                       "over: left out as filled in per host, though the same on both hosts")
    import_view = hiera_view(layers)
    if puppet_view is None:
        puppet_view = {"instances": {}, "tags": {}}
    found = gen.differences(puppet_view, import_view)
    if not found:
        return Outcome("same", "", "")
    return Outcome("silent", "Puppet's value:\n" + plain + "differs:\n  " + "\n  ".join(found[:6]),
                   "silent: " + signature_of(found))


def signature_of(found):
    """What a difference is, by the key it stands under (its digits left
    out) and the types each side gives, to group by."""
    path, _, rest = found[0].partition(": ")
    leaf = re.sub(r"\[\d+\]", "", path).rsplit(".", 1)[-1]
    kinds = re.findall(r"\((\w+)\)", rest)
    return re.sub(r"\d+", "N", leaf) + (" " + "/".join(kinds) if kinds else "")


def compare_beats(program, go_yaml, tree):
    data = tree["files"]["filebeat.yml"]
    answer = go_yaml.ask({"id": tree["id"], "data": base64.b64encode(data).decode()})
    if answer is None:
        return Outcome("loader fault", "", "loader fault")
    code, output, layers = run_import(program, "filebeat", {"filebeat.yml": data})
    if "error" in answer:
        if code != 0:
            return Outcome("both refuse", answer["error"], "")
        return Outcome("under", f"go-yaml: {answer['error']}\nimport: {output.strip()}",
                       "under: " + reason_of(answer["error"]))
    try:
        plain = plain_yaml(decoded(answer["value"]), False) + "\n"
    except Unrepresentable as why:
        if code != 0:
            return Outcome("over", output.strip(), "over (the value itself): " + reason_of(output))
        return Outcome("silent", f"go-yaml gives {why}",
                       f"silent: go-yaml gives a value no YAML writes ({str(why).split(' (')[0]})")
    p_code, p_output, p_layers = run_import(program, "filebeat", {"filebeat.yml": plain})
    if p_code != 0:
        if code != 0:
            return Outcome("over", f"{output.strip()}\n(go-yaml's value refused too: {p_output.strip()})",
                           "over (the value itself): " + reason_of(output))
        return Outcome("silent", f"go-yaml's value:\n{plain}is refused: {p_output.strip()}",
                       "silent: imported where go-yaml's value is refused: " + reason_of(p_output))
    if code != 0:
        return Outcome("over", output.strip(), "over: " + reason_of(output))
    found = gen.differences(beats_view(p_layers), beats_view(layers))
    if not found:
        return Outcome("same", "", "")
    return Outcome("silent", "go-yaml's value:\n" + plain + "differs:\n  " + "\n  ".join(found[:6]),
                   "silent: " + signature_of(found))


# ---------------------------------------------------------- the documents

def b64(text):
    return base64.b64encode(text.encode("utf-8")).decode("ascii")


HIERA_TWO_LEVELS = ("version: 5\nhierarchy:\n  - name: Upper\n    path: upper.yaml\n"
                    "  - name: Common\n    path: common.yaml\n")
# hiera.yaml saved with a byte order mark, each of its first lines.
HIERA_MARKED = ["\ufeff" + gen.HIERA, "\ufeff---\n" + gen.HIERA, "\ufeff# hierarchy\n" + gen.HIERA,
                ("\ufeff" + gen.HIERA).replace("\n", "\r\n"), "\ufeffversion: 5\ndefaults:\n  datadir: data\n"
                "hierarchy:\n  - name: Common\n    path: common.yaml\n", "\ufeff\ufeff" + gen.HIERA,
                "\ufeff" + HIERA_TWO_LEVELS]

# Keys of lookup_options that name telegraf::inputs or others: literally,
# as patterns Ruby and other regexp libraries read alike or not, as
# patterns that are no regexp, and through an interpolation.
OPTION_KEYS = ["telegraf::inputs", "telegraf::inputs", "'^telegraf::.*'", "'^telegraf::in'", "'^telegraf::('",
               "'telegraf::%{}inputs'", "\"telegraf::%{literal('i')}nputs\"", "'^tele.*puts$'",
               "'^telegraf::inputs\\z'", "'^telegraf::\\h'", "'^(?!x)telegraf::inputs'", "'^telegraf::[[:alpha:]]+$'",
               "'^(?i)TELEGRAF::INPUTS'", "'^profile::'", "telegraf::global_tags", "'^telegraf::g'",
               "'^telegraf::inputs$'", "'^telegraf::(inputs|outputs)'"]
# Options: merges known and unknown, merge hashes with options known and
# unknown, conversions that change the value or leave it.
OPTION_VALUES = ["{merge: foo}", "{merge: Deep}", "{merge: [unique]}", "{merge: {strategy: bogus}}",
                 "{merge: {knockout_prefx: x}}", "{merge: {strategy: deep, knockout_prefx: x}}",
                 "{merge: first}", "{merge: unique}", "{merge: hash}", "{merge: deep}",
                 "{merge: {strategy: deep, knockout_prefix: '--'}}",
                 "{merge: {strategy: deep, merge_hash_arrays: true}}",
                 "{merge: {strategy: hash}}", "{merge: {strategy: first}}", "{convert_to: Array}",
                 "{convert_to: Hash}", "{convert_to: String}", "{convert_to: Sensitive}", "{convert_to: Integer}",
                 "{convert_to: [Array, true]}", "{convert_to: 'Optional[Hash]'}", "{convert_to: Struct}",
                 "{merge: deep, convert_to: Hash}", "{foo: 1}", "{}", "{merge: null}", "{merge: ''}"]

# Psych's local tags and other tags on values, and their neighbours.
PSYCH_TAGGED_VALUES = ["!binary aGk=", "!binary 'aGVsbG8='", "!binary hello!", "!!binary hello!", "!!binary aGk",
                       "!float 1", "!float '2.5'", "!float abc", "!float 1_000", "!float .inf", "!str 12",
                       "!str yes", "!int 12", "!bool true", "!null ~", "!str {a: 1}", "!str [a]", "!!str {a: 1}",
                       "!binary [a]", "!float {a: 1}", "!!float abc", "!!int 1.5", "!!bool maybe",
                       "!ruby/string:String x", "!ruby/object:String x", "!!timestamp 2001-12-14"]
PSYCH_TAGGED_KEYS = ["!binary a2V5", "!float 1", "!str 12", "!binary aGk=", "!!binary a2V5", "!float 2.5",
                     "!int 7", "!str yes"]
# !!merge on what is not a merge key.
MERGE_TAGGED = ["!!merge y", "!!merge 0x1F", "!!merge 012", "!!merge ~", "!!merge 1.5", "!!merge {a: 1}",
                "!!merge [a]", "!!merge <<", "!!merge 'y'"]


def merge_anchors(n):
    return f"mone_{n}: &mone_{n} {{p: 1, q: 1}}\nmtwo_{n}: &mtwo_{n} {{q: 2, r: 2}}\n"


def two_merge_keys(rnd, n, indent):
    pad = " " * indent
    return rnd.choice([
        f"{pad}mm: {{<<: *mone_{n}, <<: *mtwo_{n}}}\n",
        f"{pad}mb:\n{pad}  <<: *mone_{n}\n{pad}  <<: *mtwo_{n}\n{pad}  s: 3\n",
        f"{pad}ml: {{<<: [*mone_{n}, *mtwo_{n}], q: 0}}\n",
        f"{pad}mq: {{<<: *mone_{n}, '<<': *mtwo_{n}}}\n",
        f"{pad}mk: {{q: 9, <<: *mone_{n}, <<: *mtwo_{n}}}\n"])


def neighbour_lines(rnd, n, indent, hiera):
    """Option lines of the forms a loader reads its own way, at indent."""
    pad = " " * indent
    lines = ""
    for i in range(rnd.choice([1, 1, 2, 3])):
        kind = rnd.random()
        if kind < 0.4:
            lines += f"{pad}t{i}: {rnd.choice(PSYCH_TAGGED_VALUES)}\n"
        elif kind < 0.55:
            lines += f"{pad}{rnd.choice(PSYCH_TAGGED_KEYS)}: k{i}\n"
        elif kind < 0.8:
            lines += two_merge_keys(rnd, n, indent)
        else:
            lines += f"{pad}g{i}: {rnd.choice(MERGE_TAGGED)}\n"
    return lines


def lookup_options_text(rnd):
    entries = "".join(f"  {rnd.choice(OPTION_KEYS)}: {rnd.choice(OPTION_VALUES)}\n"
                      for _ in range(rnd.choice([1, 1, 1, 2])))
    return "lookup_options:\n" + entries


def hiera_tree(rnd, n):
    """A Hiera tree: hiera.yaml and its data files, by bytes."""
    _, defaults, options = gen.hiera_document(rnd, n)
    top = ""
    if rnd.random() < 0.35:
        options += neighbour_lines(rnd, n, 6, True)
        top += merge_anchors(n)
    if rnd.random() < 0.1:
        key = rnd.choice(["telegraf::global_tags", "telegraf::interval", "profile::x"])
        top += f"!binary {b64(key)}: {{dc: bin}}\n" if key != "telegraf::interval" else f"!binary {b64(key)}: 5s\n"
    if rnd.random() < 0.3:
        top += rnd.choice(["telegraf::global_tags: {dc: fra, rack: '1'}\n", "telegraf::interval: 10s\n",
                           "telegraf::outputs:\n  file: [{files: [stdout]}]\n", "profile::x: 1\n"])
    hiera_yaml, upper = gen.HIERA, None
    options_at = rnd.random()
    own_options = gen.hiera_lookup_options(n) is None
    if own_options and options_at < 0.2:
        top = lookup_options_text(rnd) + top
    elif own_options and options_at < 0.35:
        hiera_yaml, upper = HIERA_TWO_LEVELS, lookup_options_text(rnd)
        if rnd.random() < 0.4:
            top = lookup_options_text(rnd) + top
    if rnd.random() < 0.08:
        hiera_yaml = rnd.choice(HIERA_MARKED)
        if hiera_yaml.endswith(HIERA_TWO_LEVELS) and upper is None:
            upper = "profile::x: 1\n"
    text = top + gen.hiera_text([(n, defaults, options)])
    files = {"hiera.yaml": hiera_yaml.encode("utf-8"), "data/common.yaml": gen.saved_as(text, n, "hiera")}
    if upper is not None:
        files["data/upper.yaml"] = upper.encode("utf-8")
    return {"id": n, "files": files}


def beats_tree(rnd, n):
    _, defaults, options = gen.beats_document(rnd, n)
    anchors = ""
    if rnd.random() < 0.35:
        options += neighbour_lines(rnd, n, 4, False)
        anchors = merge_anchors(n)
    # The anchors after a %YAML directive, which must begin the file.
    text = gen.beats_text([(n, defaults, options)]).replace("defaults_", anchors + "defaults_", 1)
    data = gen.saved_as(text, n, "beats")
    if rnd.random() < 0.06 and n % 3 != 2 and not gen.saved_twice(n, "beats"):
        # Two files saved with a byte order mark, joined: the second mark
        # begins a line.
        later = rnd.choice(["output.logstash: {hosts: [m]}\n", "# the output\noutput.console: {}\n",
                            "filebeat.inputs: [{type: udp, id: joined}]\n", "---\nlogging.level: info\n",
                            "logging.level: debug\n"])
        crlf = data.endswith(b"\r\n")
        data += ("\ufeff" + (later.replace("\n", "\r\n") if crlf else later)).encode("utf-8")
    return {"id": n, "files": {"filebeat.yml": data}}


# ------------------------------------------------------------ reducing

def reduced(tree, compare, outcome):
    """A smaller tree in the same group: lines of each data file (the
    largest first) removed while the outcome's signature stays."""
    budget = [160]

    def keeps(trial):
        budget[0] -= 1
        return compare(trial).signature == outcome.signature

    names = sorted((k for k in tree["files"] if k != "hiera.yaml"), key=lambda k: -len(tree["files"][k]))
    for name in names:
        codec = codec_of(tree["files"][name])
        try:
            # Lines end at a line feed alone: a lone break stays inside its scalar.
            lines = re.findall(r"[^\n]*\n|[^\n]+$", tree["files"][name].decode(codec))
        except UnicodeDecodeError:
            continue
        chunk = max(1, len(lines) // 4)
        while chunk >= 1 and budget[0] > 0:
            i = 0
            while i < len(lines) and budget[0] > 0:
                candidate = lines[:i] + lines[i + chunk:]
                trial = dict(tree, files=dict(tree["files"], **{name: "".join(candidate).encode(codec)}))
                if candidate and keeps(trial):
                    lines, tree = candidate, trial
                else:
                    i += chunk
            chunk //= 2
    return tree


# ---------------------------------------------------------------- running

CLASSES = ["same", "both refuse", "silent", "under", "over", "loader fault"]


def run(name, program, trees, loader_command, compare_with, workers, examples, reduce):
    local = threading.local()
    processes = []
    lock = threading.Lock()

    def loader():
        if not hasattr(local, "process"):
            local.process = LineProcess(loader_command)
            with lock:
                processes.append(local.process)
        return local.process

    done = [0]

    def one(tree):
        return compare_with(program, loader(), tree)

    def counted(tree):
        outcome = one(tree)
        with lock:
            done[0] += 1
            if done[0] % 250 == 0:
                print(f"{name}: {done[0]} of {len(trees)} files", file=sys.stderr, flush=True)
        return outcome

    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        outcomes = list(pool.map(counted, trees))
        counts = collections.Counter(o.kind for o in outcomes)
        groups = collections.defaultdict(list)
        for tree, outcome in zip(trees, outcomes):
            if outcome.kind in ("silent", "under", "over", "loader fault"):
                groups[outcome.signature].append((tree, outcome))
        print(f"\n== {name}: {len(trees)} files")
        for kind in CLASSES:
            if counts.get(kind) or kind != "loader fault":
                print(f"  {kind:12} {counts.get(kind, 0)}")
        print(f"-- {name}: over, by the import's reason")
        for signature, members in sorted(groups.items(), key=lambda g: -len(g[1])):
            if members[0][1].kind == "over":
                files = ",".join(str(tree["id"]) for tree, _ in members[:3])
                print(f"  {len(members):5}  {signature[len('over'):].lstrip(': ')} (files {files})")
        shown_groups = [(signature, members) for signature, members in sorted(groups.items(), key=lambda g: -len(g[1]))
                        if members[0][1].kind != "over"]

        def example(item):
            tree, outcome = item
            if not reduce:
                return tree, outcome
            smaller = reduced(tree, one, outcome)
            return smaller, one(smaller)

        shown = {signature: list(pool.map(example, members[:examples])) for signature, members in shown_groups}
        for signature, members in shown_groups:
            print(f"\n-- {name}: {len(members)} {signature}")
            for (tree, _), (smaller, outcome) in zip(members, shown[signature]):
                print(f"   file {tree['id']}:")
                for relative, data in sorted(smaller["files"].items()):
                    if relative == "hiera.yaml" and data == gen.HIERA.encode():
                        continue
                    print(f"   [{relative}]\n" + indented(repr_bytes(data)))
                print("   gives:\n" + indented(outcome.detail))
    for process in processes:
        process.close()
    return counts


def codec_of(data):
    """How a generated file was saved: UTF-16 after its mark, else UTF-8."""
    if data.startswith(b"\xff\xfe"):
        return "utf-16-le"
    return "utf-16-be" if data.startswith(b"\xfe\xff") else "utf-8"


def repr_bytes(data):
    codec = codec_of(data)
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return repr(data)
    if codec != "utf-8":
        text = f"({codec.upper()})" + text
    text = text.replace("\ufeff", "<BOM>").replace("\r", "<CR>")
    return "".join(c if c == "\n" or c.isprintable() else f"<U+{ord(c):04X}>" for c in text)


def indented(text, pad="      "):
    return "".join(pad + line + "\n" for line in text.rstrip("\n").split("\n"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--documents", type=int, default=2000)
    parser.add_argument("--workers", type=int, default=3)
    parser.add_argument("--only", choices=["hiera", "beats"])
    parser.add_argument("--examples", type=int, default=2)
    parser.add_argument("--no-reduce", dest="reduce", action="store_false")
    parser.add_argument("--files", type=lambda text: {int(n) for n in text.split(",")},
                        help="only these files of the seed's and --documents' draw (their numbers, as the "
                             "report gives them)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(10**6)
    workers = max(1, min(args.workers, 3))
    print(f"seed {seed}, {args.documents} files per importer, {workers} workers, {program}")
    # Both importers' files are drawn, in one order, whatever runs: the
    # generators share a generator of rare values, so that a file's number
    # names the same file with --only and --files.
    hiera_rnd, beats_rnd = random.Random(seed), random.Random(seed + 1)
    drawn = {"hiera": [hiera_tree(hiera_rnd, n) for n in range(args.documents)],
             "beats": [beats_tree(beats_rnd, n) for n in range(args.documents)]}
    for name in drawn:
        drawn[name] = [tree for tree in drawn[name] if args.files is None or tree["id"] in args.files]
    ran = 0
    with tempfile.TemporaryDirectory(prefix="wickctl-agent-loaders-") as scratch:
        if args.only in (None, "hiera"):
            if why := puppet_missing():
                print(f"hiera: skipped: {why}")
            else:
                run("hiera against Puppet's lookup", program, drawn["hiera"],
                    ["ruby", os.path.join(HERE, "puppet_lookup.rb")], compare_hiera, workers, args.examples,
                    args.reduce)
                ran += 1
        if args.only in (None, "beats"):
            if why := go_yaml_missing():
                print(f"beats: skipped: {why}")
            else:
                reader = build_go_yaml_reader(scratch)
                run("filebeat against go-yaml v2", program, drawn["beats"], [reader], compare_beats, workers,
                    args.examples, args.reduce)
                ran += 1
    return 0 if ran else SKIP


if __name__ == "__main__":
    sys.exit(main())
