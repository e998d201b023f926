#!/usr/bin/env python3
"""The importers' YAML values against independent readers.

Generated Filebeat, Hiera, Vector and Logstash documents are imported with the program
(argv[1]) into a scratch working copy; every value of the written layer, read
back with tomllib, must equal the value an independent reader gives for the
same document: PyYAML (YAML 1.1) for the Beats and Hiera, ruamel.yaml
(YAML 1.2) for Vector. Each generated document is one input (or source) with
its own defaults, and several of them are imported as one file: the program's
start is most of an import's cost under the sanitizers. A file whose import
or layer fails is checked again a document at a time, so that every report
names its document.

Besides values of every type, the documents hold the forms on which YAML
readers have parted ways: block scalars with an indentation indicator, with
an anchor or a tag before it or on the line above, as mapping values and as
sequence entries; lone CR, NEL, LS and PS line breaks inside scalars; merge
keys written plain, tagged !!merge and tagged "!"; for Hiera, scalars
tagged "!", which Puppet's loader types as untagged ones; scalars, plain
and quoted, tagged !!float, !!int and !!bool, and for the YAML 1.1 loaders
!!binary; for the Beats, a float with '_' between the digits after its
leading dot (.5_5); for the Beats and Vector, null tags on the spellings of
null; for the Beats, decimal integers past 64 bits, which go-yaml reads as
floats, and null and timestamp tags on texts go-yaml refuses; for Vector,
floats with leading zeros (00.5); for the Beats, keys go-yaml types as
booleans or numbers (y, on, 1, 0x1F, and floats: 08, 0_8, .inf, .nan,
18446744073709551616 ...), plain and quoted, and keys it keeps as text
(1e999, a leading 0 and digits past the range of a double); for the Beats
an alias of an anchored merge key used as a key, which go-yaml keeps as
the key "<<" where PyYAML merges it; for the Beats and Vector a %YAML
directive, and a file that goes on after its first document (--- and
nothing, a comment, or a second document), which go-yaml reads as its
first document and Vector's loader refuses. Files are saved as Windows tools save them
now and then: a UTF-8 byte order mark and CR LF line ends, for the Beats
UTF-16 after its byte order mark, which their loader decodes, and for the
Beats and Hiera now and then with two marks, as a file saved twice. A Hiera
data file with one mark begins with a comment line, and now and then with
its first key or "---"; now and then it sets lookup_options, and now and
then a second document, empty or not, follows its first.

For Hiera, the values hold now and then its interpolation: expressions only
a lookup fills in (%{facts.networking.fqdn}, %{lookup('x')}), which the
import must leave out with a word, and those a lookup reads alike on every
host (%{literal('%')}, %{}), read here as Hiera's interpolation reads them;
sequences tagged !!omap, a hash to Psych; and forms Puppet reads and then
refuses, which the import must refuse: Ruby symbols, two spellings of one
key, date keys, boolean keys and tags of other Ruby classes (!ruby/regexp,
!ruby/object:Foo ...); and keys Psych reads as Ruby symbols (:k,
!ruby/symbol k), which Puppet's data files make their names; keys Psych
reads as numbers (010, 0x1F, 1.50 ...), which the module Puppet's lookup
hands them to names as Ruby writes numbers (8, 31, 1.5), plain and quoted;
Psych's own string tags (!ruby/string, !str), text to it; sets (!!set, !set),
which Psych 4's safe loading refuses, empty or not; interpolations Puppet's
lookup refuses whatever the host (an unknown method, alias inside a longer
string, a syntax error in a variable or a key, a key that looks itself up)
and keys an interpolation makes the same as another key of their hash,
which the import must refuse naming the reason, not leave out as a lookup
would fill them in (such a document holds a second telegraf:: key, so that
leaving the first out is seen); and the edges a lookup reads alike on every
host (a literal holding a line feed, a call on a line of its own, NULs
around an expression). Keys Psych reads as numbers the import cannot name
as Ruby would (1:30, read in base 60 as its versions read some of them
apart; .inf, which no layer names) are expected refused. Logstash pipelines hold numbers of every
form of the pipeline language, Python's int and float standing for Ruby's
reading of them (both round a decimal to the nearest double); one no layer
can hold (an integer past 64 bits, a decimal Ruby reads as an infinity)
must be refused. Now and then a YAML value is one the agent reads and no
layer can hold: an infinity, nan, an integer past the 64-bit ranges (but a
decimal one for the Beats, which go-yaml reads as a float); a document that
carries one into its layer must be refused in one message naming every
such value.

Where PyYAML reads a generated form otherwise than the agent's loader, its
value is corrected to the loader's, as go-yaml 2.4 and Psych 4 were seen to
read them: an integer past 64 bits is the nearest float for go-yaml, which
refuses !!null on a text that is not null and !!timestamp on one that is no
timestamp (PyYAML gives null and fails); two marks make go-yaml refuse the
file or drop a character of a key, and Psych, after Puppet's read has taken
one off, reads the file as written when its first line holds no node and
else keeps its first key alone: the import must refuse each such misread.
Puppet hands Psych a Hiera data file with its marks: one it reads so, and
of two the second is a character of the first line. Psych reads the first
document of several alone, and a sequence or mapping under most of its Ruby
tags as untagged (!ruby/array [1, 2]). Puppet's lookup fails where
lookup_options is not a hash, and hands the module another value for a key
with convert_to or a unique merge: the import must refuse those.
A plain key go-yaml types as a boolean or a number makes the Beat refuse
the file, its configuration library taking text keys alone; quoted, it is
text. go-yaml 2.4 knows YAML 1.1 alone and refuses a document under
%YAML 1.2 as incompatible (PyYAML reads it); Vector's libyaml takes both.

Each document found otherwise is counted as a silent difference (both read
it, with other values), an over-refusal (the import refuses what the agent
reads) or an under-refusal (the import takes what the agent refuses), by
importer. WICK_YAML_DIFF_DOCUMENTS sets the documents per importer (100) for
a larger measure.

Only forms on which the independent reader and the agent's own loader agree
are generated. Left out, because PyYAML reads them otherwise than the agent:
  - the Beats (a YAML 1.1 loader in Go): y, Y, n, N (booleans there, text in
    PyYAML); 0o17 and 0X1F (integers there); 1e3 and 1.5e3 without an
    exponent sign (floats there); 1:20 (text there, 80 in PyYAML); 08 and 09
    (a float there); timestamps (text there); a sign before a leading dot
    (-.5, a float there, text in PyYAML); !!float of a hexadecimal, octal or
    binary integer (a float there, refused by PyYAML);
  - Puppet's Hiera (a YAML 1.1 loader in Ruby): yes/no/on/off/true/false/null
    in mixed letter case (yEs is true there); 1__000 and 1_ (text in some of
    its versions); thousands separators (1,000); sexagesimal numbers; .5 and
    exponents without a sign; timestamps;
  - and for both: a key written before a merge key (<<) that the merged
    mapping also holds, which PyYAML always gives the mapping's own value;
    a scalar tagged "!" for the Beats, which keep it as text;
  - Vector: NEL, LS and PS inside block scalars (ruamel.yaml refuses them),
    scalars tagged "!", .5_5 (a float in ruamel.yaml, text in YAML 1.2),
    and !!binary (bytes in ruamel.yaml); !!float and !!int of a value with
    '_' and !!bool yes, which Vector's loader reads otherwise than ruamel.

Besides the generated documents, fixed cases hold the forms on which an
independent reader cannot stand in for the agent: null keys, merges Puppet's
loader reads otherwise, Puppet's dates and symbols, quoted booleans of the
Beats (Go's strconv.ParseBool), a NUL byte, and Vector JSON with a repeated
key, and forms every agent's parser refuses (raw control characters, an
empty key, a surrogate pair in \\u escapes); tags of the document's own
(!x), which go-yaml and YAML 1.2 keep as text, !!binary that is not text,
\\/ in double quotes (go-yaml refuses it), UTF-16 for Hiera and Vector;
and what the Beats import takes or refuses around them: values Puppet's
loader may read otherwise reached through a merge or an alias, a list
index in a dotted key of a section the Beat never reads, a variable for
filebeat.config.inputs.enabled, a credential written twice, input path
patterns where Go's glob differs, a layer past the key limit, and a
Logstash integer past 64 bits. Their expected values and refusals are
written out with each case.

Exits 77 (skipped) with a message when PyYAML, ruamel.yaml or tomllib is
missing.
"""

import base64
import concurrent.futures
import contextlib
import decimal
import math
import os
import random
import re
import subprocess
import sys
import tempfile

SKIP = 77

try:
    import tomllib
    import yaml
    from ruamel.yaml import YAML
except ImportError as missing:  # pragma: no cover - depends on the host
    print(f"skipped: {missing.name} is not installed (Debian: python3-yaml, python3-ruamel.yaml)")
    sys.exit(SKIP)

DOCUMENTS_PER_FORMAT = int(os.environ.get("WICK_YAML_DIFF_DOCUMENTS", "100"))
DOCUMENTS_PER_IMPORT = 10
# As many as the test's PROCESSORS property reserves for it.
WORKERS = 2
VALUES_PER_DOCUMENT = 14

WORDS = ["web", "tier-1", "a b", "path/to/x", "x:y", "10s", "ok", "v1.2.3", "\u00e9t\u00e9", "\u4e00\u4e8c",
         "#not-a-comment", "owner's", "a\"b"]


def plain_words(loader):
    words = ["true", "True", "TRUE", "false", "False", "FALSE", "yes", "Yes", "YES", "no", "No", "NO", "on", "On",
             "ON", "off", "Off", "OFF"]
    if loader != "puppet":  # Hiera data holds no null: TOML has none
        words += ["null", "Null", "NULL", "~"]
    if loader == "puppet":
        words += ["y", "n", "Y", "N"]
    return words


def integer_form(rnd, loader):
    n = rnd.choice([1, 7, 42, 493, 1000, 65535, 2**31, 2**53 + 1, 2**63 - 1])
    sign = rnd.choice(["", "-", "+"])
    if loader == "core":
        return rnd.choice([sign + str(n), "0x" + format(n, "x"), "0o" + format(n, "o"), "0"])
    digits = str(n)
    forms = [digits, "0" + format(n, "o"), "0x" + format(n, "x"), "0b" + format(n, "b"), "0"]
    if len(digits) > 1:
        forms.append(digits[0] + "_" + digits[1:])
    if loader == "beats" and rnd.random() < 0.05:
        # Past 64 bits: a float to go-yaml (PAST_64_BITS corrects PyYAML).
        return sign + rnd.choice(["18446744073709551616", "99999999999999999999", "9223372036854775808_0",
                                  "123456789012345678901234567890"])
    return sign + rnd.choice(forms)


def float_form(rnd, loader):
    value = rnd.choice([0.5, 1.1, 2.25, 1500.0, 3.14159, 1e-7, 123456.789, 0.1])
    sign = rnd.choice(["", "-"])
    forms = [repr(value) if "e" not in repr(value) else "%.10f" % value, "%.3f" % value]
    forms.append("%.4e" % value)  # signed exponent: 1.5000e+03
    if loader in ("beats", "puppet"):
        forms.append("00" + "%.2f" % value)
    if loader == "core" and rnd.random() < 0.1:
        # A float may begin with zeros in YAML 1.2; an integer may not.
        return sign + rnd.choice(["00.5", "01.5", "007.25", "00" + "%.2f" % value])
    if loader == "beats":
        forms.append("1_000.5")
        if rnd.random() < 0.2:
            # Go's float parser, straight after the leading dot, takes '_'
            # between digits; PyYAML takes no sign before the dot.
            return rnd.choice([".5_5", ".2_50", ".1_2e+2", ".0_1"])
    return sign + rnd.choice(forms)


def bool_words(loader):
    """The words !!bool reads alike in the agent's loader and the independent one."""
    if loader == "core":
        return ["true", "True", "TRUE", "false", "False", "FALSE"]
    return [w for w in plain_words(loader) if w.lower() in ("true", "false", "yes", "no", "on", "off")]


# Null tags on the spellings of null, which every loader reads as null.
NULL_TAGGED = ["!!null ~", "!!null null", "!!null ''", "!!null Null", "!<tag:yaml.org,2002:null> ~", "!!null '~'"]
# Forms go-yaml refuses where PyYAML gives a value (or fails with no refusal).
REFUSED_BY_GO_YAML = ["!!null 30s", "!!null -1", "!!timestamp x"]


def tagged_form(rnd, loader):
    """A scalar, plain or quoted, whose tag asks for a value of its kind."""
    n = rnd.choice([1, 7, 42, 1000, 65535])
    sign = rnd.choice(["", "-"])
    floats = [sign + str(n), sign + "2.25", "1500.0", "1.5e+3", "-0.5"]
    ints = [sign + str(n), "0x" + format(n, "x")]
    if loader == "core":
        ints += ["0" + str(n), "0o" + format(n, "o")]  # a leading 0 is decimal in YAML 1.2
    else:
        floats.append("1_000")
        ints += [sign + "0" + format(n, "o"), "0b" + format(n, "b"), "1_000"]
    if loader in ("beats", "core") and rnd.random() < 0.2:
        # Hiera data holds no null: TOML has none.
        return rnd.choice(NULL_TAGGED)
    if loader == "beats" and rnd.random() < 0.04:
        return rnd.choice(REFUSED_BY_GO_YAML)
    tag, value = rnd.choice([("!!float", rnd.choice(floats)), ("!!int", rnd.choice(ints)),
                             ("!!bool", rnd.choice(bool_words(loader)))] +
                            ([] if loader == "core" else
                             [("!!binary", base64.b64encode(rnd.choice(WORDS).encode("utf-8")).decode("ascii"))]))
    if rnd.random() < 0.3:
        value = "'" + value + "'" if rnd.random() < 0.5 else '"' + value + '"'
    return tag + " " + value


# Characters a double-quoted scalar writes as escapes of their own.
ESCAPES = {"\U0001F600": "\\U0001F600", "\u00a0": "\\_", "\u0085": "\\N", "\u2028": "\\L", "\u2029": "\\P",
           "\x01": "\\x01", "\x1b": "\\e", "\t": "\\t"}


def double_quoted(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    for char, escape in ESCAPES.items():
        escaped = escaped.replace(char, escape)
    return '"' + escaped + '"'


# Line breaks other than a line feed: each ends a line as one does, and the
# readers fold or keep it as they would a line feed.
LONE_BREAKS = ["\r", "\u0085", "\u2028", "\u2029"]


def broken_quoted_form(rnd):
    """A quoted scalar with a raw line break inside it."""
    # The next line indented past every key, as YAML asks of it.
    text = "a" + rnd.choice(LONE_BREAKS) + " " * rnd.choice([10, 12]) + "b"
    return '"' + text + '"' if rnd.random() < 0.5 else "'" + text + "'"


def quoted_form(rnd):
    if rnd.random() < 0.1:
        return broken_quoted_form(rnd)
    text = rnd.choice(WORDS + ["yes", "0755", "1:20", "null", "line\nbreak", "\U0001F600", "nb\u00a0sp",
                               "nel\u0085", "ls\u2028ps\u2029", "mark\x01", "zqk0zqk"])
    if rnd.random() < 0.5 or any(char in text for char in ESCAPES if char != "\U0001F600"):
        return double_quoted(text)
    if "\n" in text:
        return '"line\\nbreak"'
    return "'" + text.replace("'", "''") + "'"


# Hiera's interpolation: expressions only a lookup fills in, and those that
# read alike on every host.
HIERA_HOST_TOKENS = ['"%{facts.networking.fqdn}"', '"%{::datacenter}"', '"dc-%{::datacenter}"',
                     '"%{lookup(\'profile::role\')}"', '"%{alias(\'common::x\')}"', '"%{hiera(\'ntp::server\')}"',
                     '"%{trusted.certname}.log"', '"%{scope(\'os\')}"']
HIERA_CONSTANT = ['"100%{literal(\'%\')}"', '"%{literal(\'%\')}{x}"', '"a%{}b"', '"%{::}c"', '"%{\'\'}d"',
                  "'e%{ literal(\"%\") }'", '"x%{y"', "'%{\"::\"}f'"]
# Forms Puppet reads and then refuses, each with a word of its own by which
# the document is known: a Ruby symbol (a value Puppet's lookup refuses),
# two spellings of one key (Psych keeps the later, the import refuses a
# repeated key), a date key (Puppet's safe loading refuses the file), a
# boolean key below the top (Puppet's lookup refuses it).
# Symbols and boolean keys fail only the lookup of a key whose value holds
# them after merges (hiera_refuses); the other two refuse the whole file.
# A tag of a Ruby class other than Symbol (Psych's safe loading refuses it
# wherever it stands) refuses the whole file too.
HIERA_REFUSED = {"clash": "Psych reads two spellings of one key, a repeated key the import refuses",
                 "dated": "Puppet's safe loading refuses a date key",
                 "rbobj": "Puppet's safe loading refuses a tag of a Ruby class",
                 "!set {": "Puppet's safe loading refuses a set, empty or not",
                 "twokinds": "Psych reads a number key and a text key the layer names alike, and keeps both"}
# Keys Psych reads as numbers that the import refuses to name, by the value
# they hold, where the looked-up value holds them: one in base 60 (Psych's
# versions read three groups or more apart), one infinite (no layer names it).
UNNAMED_NUMBER_KEYS = {"b60key": "the import refuses a key Psych reads in base 60",
                       "nonfinite": "the import refuses a key Psych reads as an infinite float"}
HIERA_REFUSED_FORMS = ["!ruby/symbol sym_web", ":sym_web", "!ruby/sym sym_web", "{0x1: clash, 1: clash}",
                       "{true: clash, yes: clash}", "{1_000: clash, 1000: clash}", "{010: clash, 8: clash}",
                       "{2024-01-31: dated}", "{dated: 1999-02-29}", "{dated: 2001-02-30}", "{dated: 2001-00-10}",
                       "{dated: 2001-12-00}", "{2001-02-30: dated}", "{on: boolkey}", "!ruby/regexp /rbobj+/i", "!ruby/range rbobj..z",
                       "!ruby/object:Foo {rbobj: 1}", "!ruby/hash:Foo {rbobj: 1}", "!ruby/array:Foo [rbobj]",
                       "!ruby/struct:S {rbobj: 1}", "{!ruby/regexp /rbobj/: 1}", "!ruby/string:Foo rbobj",
                       "{!ruby/symbol clash: 1, clash: 2}", "!str:Foo rbobj", "!seq:Foo [rbobj]",
                       "{.inf: clash, .Inf: clash}", "{.nan: clash, .NaN: clash}", "{-.inf: clash, -.INF: clash}",
                       "{.inf: nonfinite}", "{-.Inf: nonfinite}", "{.NaN: nonfinite}",
                       "{1:30: b60key}", "{-2:05:10: b60key}", "{010: twokinds, '8': twokinds}",
                       "{1.50: twokinds, '1.5': twokinds}", "{<<: {0x8: twokinds}, '8': twokinds}",
                       "!!set {}", "!set {}", "!!set {setmember}", "{k: !!set {}}"]
# Interpolations Puppet's lookup refuses whatever the host, and keys an
# interpolation makes the same as another key of their hash, for a document
# whose values lie under telegraf::inputs.
HIERA_REJECTED = ['"%{foo(\'x\')}"', '"x%{alias(\'k\')}"', '"%{alias(\'k\')} "', '"%{a..b}"', "'%{\"x}'",
                  '"%{lookup(\'a..b\')}"', '"%{literal(\'a\'b\')}"', '"%{lookup(\'telegraf::inputs\')}"',
                  '"%{hiera(\'telegraf::inputs.exec\')}"', '"%{alias(\'telegraf::inputs\')}"',
                  '"%{literal(\'telegraf::inputs\')}"', '"%{scope(\'.x\')}"', '"%{x.}"',
                  "{'k%{}': dupkey, k: dupkey}", "{\"%{''}z\": dupkey, z: dupkey}",
                  "{'%{literal(\"q\")}': dupkey, q: dupkey}", '"%{lookup(\\"a.\'\'.b\\")}"', '"%{lookup(\'a\')x}"']
# Forms a lookup reads alike on every host that the rules above must not
# refuse: a literal holding a line feed, a call on a line of its own, a NUL
# stripped from an expression's ends.
HIERA_CONSTANT_EDGES = ['"%{literal(\'a\\nb\')}"', '"%{x\\nliteral(\'c\')}"', '"%{literal(\'d\')\\ny}"',
                        '"%{\\0}e"', '"%{\\0literal(\'f\')\\0}"', '"%{literal(\\"g\'h\\")}"',
                        '"%{literal(\'telegraf::input\')}"', "{'%{}n': a, m: b}"]
# Keys Psych reads as Ruby symbols, which Puppet's data files turn into
# their names: a lookup finds them as text.
HIERA_SYMBOL_KEYS = ["{!ruby/symbol symkey: 1}", "{!ruby/sym symkey: [a, 2]}", "{!ruby/symbol:x symkey: b}"]
# Ruby tags Psych reads as the node's kind alone: a sequence is an array
# whatever class its tag names but after !ruby/array: and !seq:, a mapping a
# hash under a tag no branch of its own takes, a scalar a plain one.
PSYCH_UNTAGGED = ["!ruby/array [1, 2]", "!ruby/object:Set [1, x]", "!ruby/array {a: 1}", "!ruby/hash {a: [1]}",
                  "!ruby/object:Foo 12", "!seq:Foo {a: b}", "!ruby/struct:S [x]", "!ruby/object:Hash {h: 1}"]
# Psych reads a sequence tagged !!omap as a hash (PyYAML as pairs).
HIERA_OMAPS = ["!!omap [{a: 1}, {b: x}]", "!!omap [{k: [1, 2]}, {j: {x: y}}]"]


def hiera_issue_form(rnd):
    """One of the forms Hiera reads its own way: interpolation, !!omap, and
    forms Puppet refuses."""
    return rnd.choice([rnd.choice(HIERA_HOST_TOKENS), rnd.choice(HIERA_CONSTANT), rnd.choice(HIERA_CONSTANT),
                       rnd.choice(HIERA_OMAPS), rnd.choice(HIERA_REFUSED_FORMS), rnd.choice(HIERA_SYMBOL_KEYS),
                       rnd.choice(HIERA_REJECTED), rnd.choice(HIERA_CONSTANT_EDGES), rnd.choice(PSYCH_STRINGS),
                       rnd.choice(PSYCH_UNTAGGED)])


# Psych's own spellings of a string tag, text to it and Puppet.
PSYCH_STRINGS = ["!ruby/string abc", "!ruby/string 0755", "!str yes", "!ruby/string: 12", "!str '1_000'"]


# Values the agent reads that no layer can hold, by loader; drawn from a
# generator of their own, so that the other documents stay as they were.
UNHOLDABLE = {"core": [".inf", "-.Inf", "+.INF", ".nan", ".NaN", "!!float .inf", "-9223372036854775809",
                       "18446744073709551616", "0x10000000000000000"],
              "beats": [".inf", "-.Inf", "+.INF", ".nan", ".NaN", "!!float -.inf", "9223372036854775808"],
              "puppet": [".inf", "-.Inf", "+.INF", ".nan", ".NaN", "!!float .inf", "-9223372036854775809",
                         "18446744073709551616", "-1_000_000_000_000_000_000_000"]}
UNHOLDABLE_RND = random.Random(92)
UNHOLDABLE_WHY = "the agent reads a value no layer can hold"


def scalar_form(rnd, loader):
    form = drawn_scalar_form(rnd, loader)
    if UNHOLDABLE_RND.random() < 0.004:
        return UNHOLDABLE_RND.choice(UNHOLDABLE[loader])
    return form


def drawn_scalar_form(rnd, loader):
    if loader == "puppet" and rnd.random() < 0.015:
        return hiera_issue_form(rnd)
    if rnd.random() < 0.08:
        return tagged_form(rnd, loader)
    if loader == "puppet" and rnd.random() < 0.05:
        # Puppet's loader types a scalar tagged "!" as an untagged one.
        quoted = rnd.choice(["'yes'", '"0755"', "'off'", '"web"', "'42'"])
        return "! " + rnd.choice([rnd.choice(plain_words(loader)), integer_form(rnd, loader), quoted])
    kind = rnd.random()
    if kind < 0.25:
        return rnd.choice(plain_words(loader))
    if kind < 0.5:
        return integer_form(rnd, loader)
    if kind < 0.65:
        return float_form(rnd, loader)
    if kind < 0.85:
        return quoted_form(rnd)
    word = rnd.choice(WORDS)
    if word[0] in "#'\"" or ": " in word or word.endswith(":"):
        return quoted_form(rnd)
    return word


def block_scalar(rnd, indent, loader):
    """A block scalar whose parent stands at column `indent`: the text after "key:" or "-"."""
    anchor = f"&b{rnd.randrange(10**9)}"
    properties = rnd.choice(["", "", anchor, "!!str", anchor + " !!str"])
    lines = rnd.choice([["a", "b"], ["a", "", "b"], ["x"], ["a", "  more", "b"], ["  lead", "b"],
                        ["a", "", "  more", ""], ["a" + rnd.choice(block_breaks(loader)) + "{pad}" + rnd.choice(["", " "]) + "b"]])
    # An indentation indicator where the first line is more indented, and
    # now and then where it need not be.
    width = rnd.choice([1, 2]) if lines[0].startswith(" ") or rnd.random() < 0.3 else None
    chomping = rnd.choice(["", "+", "-"])
    indicator = rnd.choice([">", "|"]) + rnd.choice([f"{width or ''}{chomping}", f"{chomping}{width or ''}"])
    pad = " " * (indent + (width or 2))
    trailing = [""] * rnd.choice([0, 1, 2])
    body = "".join((pad + line.replace("{pad}", pad) if line else "") + "\n" for line in lines + trailing)
    if properties and rnd.random() < 0.3:
        # The properties alone on the line, the indicator on the next one.
        return f" {properties}\n{' ' * (indent + 1)}{indicator}\n{body}"
    return f" {(properties + ' ') if properties else ''}{indicator}\n{body}"


def block_breaks(loader):
    """The lone line breaks both readers of `loader` read in a block scalar."""
    return ["\r"] if loader == "core" else LONE_BREAKS


def block_sequence(rnd, loader, indent):
    """The lines of a block sequence at column `indent`: block scalars and plain scalars."""
    lines = []
    for _ in range(rnd.randint(1, 3)):
        if rnd.random() < 0.7:
            lines.append(" " * indent + "-" + block_scalar(rnd, indent, loader))
        else:
            lines.append(" " * indent + "- " + scalar_form(rnd, loader) + "\n")
    return "".join(lines)


def plain_with_break(rnd, indent):
    """A plain scalar that goes on to a second line after a lone line break."""
    return "a" + rnd.choice(LONE_BREAKS) + " " * (indent + 2) + "b"


# Keys go-yaml types as booleans or numbers, floats among them where PyYAML
# reads text (08, 09) or a value no layer holds (.inf, .nan).
TYPED_KEYS = ["y", "Y", "n", "N", "yes", "No", "on", "OFF", "true", "False", "1", "0x1F", "0o17", "017", "1_000",
              "-2", "08", "09", ".inf", "-.Inf", "+.INF", ".nan", ".NaN", "1.5e+3", "0777777777777777777777777",
              "18446744073709551616", "0_8"]
# Plain keys go-yaml keeps as text, as PyYAML does: a decimal past the
# range of a double, which Go's ParseFloat refuses, a leading 0 or not.
TEXT_KEYS = ["1e999", "-1e999", "0" + "9" * 400]
# Keys Psych reads as numbers, which a module Puppet's lookup hands them to
# names as Ruby writes them; quoted, they are text.
PUPPET_NUMBER_KEYS = ["010", "-010", "0x1F", "0b101", "+7", "1_000", "-3", "0", "1.50", "1_000.5", "-0.0", "2.5e+3",
                      "1.0e+20", "0.00001", "123456789012345.6", "0o17"]
# The value of a plain typed key, by which a refused document is known.
TYPED_KEY_VALUE = "typed-key"


def option_key(rnd, i):
    return rnd.choice([f"opt_{i}", f"opt {i}", f"owner's_{i}", f"\u4e00{i}", f"opt-{i}", f"a\u00a0b\tc{i}",
                       f"nel\u0085{i}\n"])


def yaml_key(key):
    if any(char in key for char in "\t\n\u00a0\u0085"):
        return double_quoted(key)
    return "'" + key.replace("'", "''") + "'" if "'" in key or " " in key else key


def options_text(rnd, loader, indent):
    """Option lines of a mapping at `indent`, each a scalar, a flow list or a block scalar."""
    pad = " " * indent
    lines = []
    for i in range(VALUES_PER_DOCUMENT):
        key = yaml_key(option_key(rnd, i))
        if loader == "puppet" and rnd.random() < 0.02:
            # A Ruby symbol, in a block mapping: libyaml takes no plain
            # scalar that begins with ':' inside a flow collection.
            key = rnd.choice([f":sym_key_{i}", f"!ruby/symbol sym_key_{i}", f":'sym key {i}'"])
        shape = rnd.random()
        if shape < 0.6:
            lines.append(f"{pad}{key}: {scalar_form(rnd, loader)}\n")
        elif shape < 0.65:
            lines.append(f"{pad}{key}: {plain_with_break(rnd, indent)}\n")
        elif shape < 0.75:
            items = ", ".join(scalar_form(rnd, loader) for _ in range(rnd.randint(1, 4)))
            lines.append(f"{pad}{key}: [{items}]\n")
        elif shape < 0.9:
            lines.append(f"{pad}{key}:{block_scalar(rnd, indent, loader)}")
        else:
            lines.append(f"{pad}{key}:\n{block_sequence(rnd, loader, indent + 2)}")
    long_key = "\u4e00" * 400
    lines.append(f"{pad}{long_key}: long\n")
    if loader == "puppet":
        key = rnd.choice(PUPPET_NUMBER_KEYS)
        shape = rnd.random()
        if shape < 0.1:
            lines.append(f"{pad}{key}: number-key\n")
        elif shape < 0.15:
            lines.append(f"{pad}'{key}': quoted-number-key\n")
    if loader == "beats":
        key = rnd.choice(TYPED_KEYS)
        shape = rnd.random()
        if shape < 0.02:
            lines.append(f"{pad}{key}: {TYPED_KEY_VALUE}\n")
        elif shape < 0.15 and "." not in key:  # a dotted key is a path to the Beats
            quoted = rnd.choice([f"'{key}'", f'"{key}"'])
            lines.append(f"{pad}{quoted}: quoted-key\n")
        elif shape < 0.2:
            lines.append(f"{pad}{rnd.choice(TEXT_KEYS)}: text-key\n")
    return "".join(lines)


# A document is (n, defaults, options): its number, the option lines of the
# mapping its input merges (none for Vector) and those of the input itself.
# The texts below put one or more documents into one file.
def beats_document(rnd, n):
    return n, options_text(rnd, "beats", 2), options_text(rnd, "beats", 4)


def hiera_document(rnd, n):
    return n, options_text(rnd, "puppet", 2), options_text(rnd, "puppet", 6)


def vector_document(rnd, n):
    return n, "", options_text(rnd, "core", 4)


def defaults_text(documents):
    return "".join(f"defaults_{n}: &defaults_{n}\n" + defaults for n, defaults, _ in documents)


# The spellings of a merge key every YAML 1.1 loader merges.
MERGE_KEYS = ["<<", "!!merge <<", "! <<"]


def directive(n, agent):
    """The %YAML directive that begins the file of document n, if any."""
    if n % 20 == 11 and agent in ("beats", "vector"):
        return "%YAML 1.2\n---\n"
    if n % 20 == 13 and agent == "beats":
        return "%YAML 1.1\n---\n"
    return ""


def alias_merge_key(n):
    """Whether document n anchors its merge key and uses an alias of it as a
    key: the key "<<" to go-yaml, a merge to PyYAML."""
    return n % 20 == 5


# What follows the first document of a file, by document: go-yaml and Psych
# never read it, Vector's loader refuses it.
LATER_DOCUMENTS = {9: "---\n", 19: "---\nfilebeat.inputs: [{type: udp, id: later}]\n", 15: "--- # end\n...\n"}


def later_documents(documents):
    return "".join(LATER_DOCUMENTS.get(n % 20, "") for n, _, _ in documents)


def beats_text(documents):
    def head(n):
        anchor = f"&mk_{n} " if alias_merge_key(n) else ""
        aliased = f"    z: {{*mk_{n} : {{q: 2}}}}\n" if alias_merge_key(n) else ""
        return f"  - {anchor}{MERGE_KEYS[n % 3]}: *defaults_{n}\n    type: tcp\n    id: in-{n}\n" + aliased
    inputs = "".join(head(n) + options for n, _, options in documents)
    return (directive(documents[0][0], "beats") + defaults_text(documents) + "filebeat.inputs:\n" + inputs +
            "output.logstash: {hosts: [l]}\n" + later_documents(documents))


def hiera_text(documents):
    inputs = "".join(f"    - {MERGE_KEYS[n % 3]}: *defaults_{n}\n" + options for n, _, options in documents)
    n = documents[0][0]
    options = hiera_lookup_options(n)
    return ((options[0] if options else "") + defaults_text(documents) + "telegraf::inputs:\n  exec:\n" + inputs +
            LATER_DOCUMENTS.get(n % 40, ""))


def vector_text(documents):
    return (directive(documents[0][0], "vector") + "sources:\n" +
            "".join(f"  src{n}:\n    type: demo_logs\n" + options for n, _, options in documents) +
            later_documents(documents))


def windows_saved(text):
    """As Windows tools save a file: a byte order mark and CR LF line ends."""
    return "\ufeff" + text.replace("\n", "\r\n")


def saved_twice(n, agent):
    """Whether document n is saved as a file saved twice with a byte order
    mark, for the Beats and Hiera; those are imported alone. Half of them
    begin with a comment line, the line the second mark stands on."""
    return agent in ("beats", "hiera") and n % 20 in (7, 17)


def twice_saved_text(text, n):
    return ("# saved twice\n" if n % 20 == 17 else "") + text


def marked_first_line(n):
    """What a Hiera data file saved with one byte order mark begins with.
    Puppet hands Psych the file with its mark, and Psych reads the first line
    one column right of the lines below: a comment there is read as written;
    of a first key it keeps that key alone, and it refuses "---" there."""
    return {4: "", 10: "---\n"}.get(n % 20, "# hiera data\n")


def hiera_mark_misread(n):
    return n % 3 != 0 and not saved_twice(n, "hiera") and marked_first_line(n) != "# hiera data\n"


# Lookup options of a data file of one document, by its number: those that
# change what a lookup of telegraf::inputs hands the module (not a hash,
# convert_to, a unique merge), which the import must refuse, and others.
HIERA_LOOKUP_OPTIONS = [("lookup_options: [telegraf::inputs]\n", True), ("lookup_options: deep\n", True),
                        ("lookup_options:\n  telegraf::inputs: {convert_to: Sensitive}\n", True),
                        ("lookup_options:\n  telegraf::inputs: {convert_to: Array}\n", True),
                        ("lookup_options:\n  telegraf::inputs: {merge: unique}\n", True),
                        ("lookup_options:\n  telegraf::inputs:\n    merge: {strategy: unique}\n", True),
                        ("lookup_options:\n  telegraf::inputs: {merge: deep}\n", False),
                        ("lookup_options:\n  telegraf::inputs: {merge: {strategy: hash}}\n", False),
                        ("lookup_options:\n  telegraf::outputs: {convert_to: Sensitive}\n", False),
                        ("lookup_options:\n  profile::x: {merge: unique}\n", False)]


def hiera_lookup_options(n):
    """The lookup options of document n and whether they change its value, or None."""
    return HIERA_LOOKUP_OPTIONS[n // 40 % len(HIERA_LOOKUP_OPTIONS)] if n % 40 == 21 else None


# What follows the first document of a Hiera data file, by the document's
# number: Psych reads the first document alone.
LATER_DOCUMENTS = {19: "---\n", 39: "---\nprofile::x: [1]\n"}


def hiera_alone(n):
    """Whether a Hiera document is imported in a file of its own."""
    return hiera_lookup_options(n) is not None or n % 40 in LATER_DOCUMENTS or hiera_mark_misread(n)


def saved_as(text, n, agent):
    """The bytes of the file of document n (the first of its file) as it was
    saved: a third plain, the others with a byte order mark and CR LF line
    ends, as Windows tools save them, for the Beats half of those in UTF-16,
    which their loader decodes; some with two marks (saved_twice)."""
    if saved_twice(n, agent):
        return ("\ufeff\ufeff" + twice_saved_text(text, n).replace("\n", "\r\n")).encode("utf-8")
    if n % 3 == 0:
        return text.encode("utf-8")
    windows = windows_saved((marked_first_line(n) if agent == "hiera" else "") + text)
    if n % 3 == 2 and agent == "beats":
        return windows.encode("utf-16-le" if n // 3 % 2 else "utf-16-be")
    return windows.encode("utf-8")


def as_text(value):
    """PyYAML's !!binary value, bytes, as the text a layer holds."""
    if isinstance(value, bytes):
        return value.decode("utf-8")
    if isinstance(value, dict):
        return {k: as_text(v) for k, v in value.items()}
    if isinstance(value, list):
        return [as_text(v) for v in value]
    return value


def strip_nulls(value):
    """What the layer writer leaves of a value: no null member, no null item."""
    if isinstance(value, dict):
        return {k: strip_nulls(v) for k, v in value.items() if v is not None}
    if isinstance(value, list):
        out = []
        for item in value:
            if item is None:
                continue
            if isinstance(item, dict) and len(item) == 1 and next(iter(item.values())) is None:
                out.append({next(iter(item)): {}})
            else:
                out.append(strip_nulls(item))
        return out
    return value


def differences(want, got, path="$"):
    """Strict comparison: a bool is not an integer, an integer not a float."""
    if type(want) is not type(got):
        return [f"{path}: want {want!r} ({type(want).__name__}), got {got!r} ({type(got).__name__})"]
    if isinstance(want, dict):
        out = []
        for key in sorted(set(want) | set(got)):
            if key not in got or key not in want:
                out.append(f"{path}.{key}: want {want.get(key)!r}, got {got.get(key)!r}")
            else:
                out += differences(want[key], got[key], f"{path}.{key}")
        return out
    if isinstance(want, list):
        if len(want) != len(got):
            return [f"{path}: want {want!r}, got {got!r}"]
        out = []
        for i, (w, g) in enumerate(zip(want, got)):
            out += differences(w, g, f"{path}[{i}]")
        return out
    return [] if want == got else [f"{path}: want {want!r}, got {got!r}"]


def run_status(program, workdir, args):
    """The exit status and the output; output that is not UTF-8 is a fault of its own."""
    result = subprocess.run([program, *args], cwd=workdir, capture_output=True)
    try:
        return result.returncode, (result.stdout + result.stderr).decode("utf-8")
    except UnicodeDecodeError as error:
        raise RuntimeError(f"{' '.join(args)}: the output is not UTF-8: {error}") from error


def layer_of(workdir, relative):
    with open(os.path.join(workdir, relative), "rb") as f:
        return tomllib.load(f)


@contextlib.contextmanager
def working_copy():
    """A scratch working copy, removed when the check is done."""
    with tempfile.TemporaryDirectory(prefix="wickctl-yaml-diff-") as scratch:
        os.makedirs(os.path.join(scratch, ".glimmerwick"))
        with open(os.path.join(scratch, ".glimmerwick", "base.json"), "w") as f:
            f.write('{\n  "revision": 7\n}\n')
        yield scratch


def first_document(data):
    """The first document of a file, as go-yaml and Psych read it; PyYAML's
    safe_load refuses a file of several."""
    return next(yaml.safe_load_all(data), None)


def go_yaml_reading(value):
    """PyYAML's value as go-yaml reads the document: an integer past 64 bits
    (written in decimal, as the generator writes it) is the nearest float."""
    if isinstance(value, dict):
        return {k: go_yaml_reading(v) for k, v in value.items()}
    if isinstance(value, list):
        return [go_yaml_reading(v) for v in value]
    if type(value) is int and not -2**63 <= value < 2**64:
        return float(value)
    return value


INTERPOLATION = re.compile(r"%\{([^}]*)\}")
EMPTY_INTERPOLATIONS = {"", "::", '""', "''", '"::"', "'::'"}
# Hiera's pattern of a method call; Ruby's ^ and $ stand at every line's ends.
INTERPOLATION_METHOD = re.compile(r"^(\w+)\((?:\"([^\"]+)\"|'([^']+)')\)$", re.ASCII | re.MULTILINE)
INTERPOLATION_METHODS = {"lookup", "hiera", "alias", "scope", "literal"}
# Puppet's split_key: segments joined by dots, quoted or free of quotes and dots.
KEY_SEGMENT = re.compile(r"(\s*\"[^\"]+\"\s*|\s*'[^']+'\s*|[^'\".]+)", re.ASCII)
RUBY_STRIP = " \t\n\v\f\r\0"
# The key whose value the documents hold, which a lookup looks up.
LOOKED_UP = "telegraf::inputs"


class Rejected(Exception):
    """What Puppet's lookup refuses in a value whatever the host: an
    interpolation, or a key an interpolation or the loader makes the same as
    another key of its hash."""


def puppet_split_key(key):
    """The segments of a key, as Puppet's split_key reads them, or None where
    it finds a syntax error."""
    if not re.search(r"['\".]", key):
        return [key]
    pieces = KEY_SEGMENT.split(key)
    while pieces and pieces[-1] == "":
        pieces.pop()  # Ruby's split drops empty pieces at the end
    if not pieces or pieces.pop(0) != "" or not pieces:
        return None
    segments = [piece.strip(RUBY_STRIP) for piece in pieces if piece != "."]
    if len(segments) * 2 != len(pieces) + 1:
        return None
    return [segment[1:-1] if segment[:1] in ("'", '"') else segment for segment in segments]


def hiera_interpolated(text, host_tokens):
    """A string as a Hiera lookup of LOOKED_UP gives it, where that is the
    same on every host: %{literal('x')} is x and the empty expressions are
    nothing, read once from left to right. Other expressions a lookup fills
    in are appended to host_tokens (the text is then no value a layer holds);
    those Puppet's lookup refuses raise Rejected."""
    out, pos = [], 0
    for match in INTERPOLATION.finditer(text):
        expression = match.group(1).strip(RUBY_STRIP)
        out.append(text[pos:match.start()])
        pos = match.end()
        if expression in EMPTY_INTERPOLATIONS:
            continue
        method = INTERPOLATION_METHOD.search(expression)
        name, argument = (method.group(1), method.group(2) or method.group(3)) if method else ("scope", expression)
        if name == "alias" and text != match.group(0):
            raise Rejected(f"{match.group(0)}: alias inside a longer string")
        if name not in INTERPOLATION_METHODS:
            raise Rejected(f"{match.group(0)}: unknown interpolation method {name}")
        if name == "literal":
            if argument == LOOKED_UP:
                raise Rejected(f"{match.group(0)}: a recursive lookup")
            out.append(argument)
            continue
        segments = puppet_split_key(argument)
        if segments is None:
            raise Rejected(f"{match.group(0)}: syntax error")
        if name != "scope" and segments[0] == LOOKED_UP:
            raise Rejected(f"{match.group(0)}: a recursive lookup")
        host_tokens.append(match.group(0))
    return "".join(out) + text[pos:]


def ruby_float_text(value):
    """Ruby's Float#to_s of a finite float: the shortest digits, fixed from
    0.0001 up to 15 integer digits, else with a signed exponent."""
    if not math.isfinite(value):
        return "NaN" if math.isnan(value) else ("-Infinity" if value < 0 else "Infinity")
    sign = "-" if math.copysign(1.0, value) < 0 else ""
    digits, exponent = decimal.Decimal(repr(abs(value))).normalize().as_tuple()[1:]
    digits = "".join(map(str, digits))
    point = len(digits) + exponent
    if value == 0:
        digits, point = "0", 1
    if 0 < point < len(digits):
        return sign + digits[:point] + "." + digits[point:]
    if 0 < point <= 15:
        return sign + digits + "0" * (point - len(digits)) + ".0"
    if -4 < point <= 0:
        return sign + "0." + "0" * -point + digits
    return sign + digits[0] + "." + (digits[1:] or "0") + "e%+03d" % (point - 1)


def puppet_key_name(key):
    """A key below the top as the module Puppet's lookup hands the hash to
    writes it: a number as Ruby writes it, a text as itself."""
    if type(key) is int:
        return str(key)
    if type(key) is float:
        return ruby_float_text(key)
    return key


def symbol_key_name(key):
    """A key as Puppet's data files give it: a Ruby symbol (plain :x, :'x y'
    or tagged) is its name; any other key is itself."""
    if isinstance(key, RubySymbol):
        return str(key)
    if not isinstance(key, str) or len(key) < 2 or key[0] != ":":
        return key
    quoted = re.match(r":([\"'])(.*)\1", key)
    if quoted:
        return quoted.group(2)[1:] if quoted.group(2).startswith(":") else quoted.group(2)
    return key[1:]


def key_kind(key):
    """What Ruby tells a key of PyYAML's by, besides its value."""
    return {bool: "b", int: "i", float: "f"}.get(type(key), "s")


def hiera_reading(value, host_tokens):
    """PyYAML's value as a Hiera lookup of LOOKED_UP gives it: an !!omap
    (pairs in PyYAML) is a hash, strings are interpolated, keys read as Ruby
    symbols are their names, text keys are interpolated as values are, and
    number keys are named as Ruby writes them; two keys of one hash that end
    alike are refused, as the lookup keeps one and the loader two."""
    if isinstance(value, list) and value and all(isinstance(item, tuple) for item in value):
        value = dict(value)
    if isinstance(value, dict):
        out, read_as = {}, {}
        for k, v in value.items():
            name = symbol_key_name(k)
            # The key as Ruby tells keys apart, a symbol as its name: one
            # met again (merged, then written) replaces the earlier value.
            key = (key_kind(k), name)
            before = len(host_tokens)
            if isinstance(name, str):
                name = hiera_interpolated(name, host_tokens)
            name = puppet_key_name(name)
            # A key a lookup fills in may or may not meet another.
            if len(host_tokens) == before and name in out and read_as[name] != key:
                raise Rejected(f"two keys named {name!r}")
            read_as[name] = key
            out[name] = hiera_reading(v, host_tokens)
        return out
    if isinstance(value, list):
        return [hiera_reading(v, host_tokens) for v in value]
    if isinstance(value, str):
        return hiera_interpolated(value, host_tokens)
    return value


class RubySymbol(str):
    """A scalar tagged !ruby/symbol, which PyYAML does not know."""


class PsychLoader(yaml.SafeLoader):
    """PyYAML's safe loader, with Psych's symbol tags and its own spellings
    of a string, a set and an omap."""


# Psych reads every tag that begins !ruby/sym as a symbol's (!ruby/symbol:x too).
PsychLoader.add_multi_constructor("!ruby/sym", lambda loader, _, node: RubySymbol(loader.construct_scalar(node)))
for psych_tag in ["!str", "!str:", "!ruby/string", "!ruby/string:"]:
    PsychLoader.add_constructor(psych_tag, yaml.SafeLoader.construct_yaml_str)
PsychLoader.add_constructor("!set", yaml.SafeLoader.construct_yaml_set)
PsychLoader.add_constructor("!omap", yaml.SafeLoader.construct_yaml_omap)


def psych_untagged(loader, node):
    """A node whose Ruby tag Psych reads as the node's kind alone."""
    if isinstance(node, yaml.SequenceNode):
        return loader.construct_sequence(node, deep=True)
    if isinstance(node, yaml.MappingNode):
        return loader.construct_mapping(node, deep=True)
    tag = loader.resolve(yaml.ScalarNode, node.value, (True, False))
    return loader.construct_object(yaml.ScalarNode(tag, node.value, node.start_mark, node.end_mark), deep=True)


for ruby_tag in {form.split(" ")[0] for form in PSYCH_UNTAGGED}:
    PsychLoader.add_constructor(ruby_tag, psych_untagged)


def looked_up(text):
    """The value a lookup of telegraf::inputs finds in a generated document."""
    return next(yaml.load_all(text, Loader=PsychLoader))["telegraf::inputs"]


def hiera_refuses(value, top=True):
    """Why Puppet's lookup refuses the value it found: a Ruby symbol (plain
    :x or tagged) in it, or a boolean key below the top level; or why the
    import refuses it: a number key it does not name; else None."""
    if isinstance(value, RubySymbol) or (isinstance(value, str) and len(value) > 1 and value[0] == ":"):
        return "Puppet's lookup refuses a Ruby symbol"
    if isinstance(value, dict):
        if not top and any(isinstance(key, bool) for key in value):
            return "Puppet's lookup refuses a boolean key"
        if unnamed := [v for v in value.values() if isinstance(v, str) and v in UNNAMED_NUMBER_KEYS]:
            return UNNAMED_NUMBER_KEYS[unnamed[0]]
        return next((why for why in (hiera_refuses(v, False) for v in value.values()) if why), None)
    if isinstance(value, list) and value and all(isinstance(item, tuple) for item in value):
        return hiera_refuses(dict(value), top)
    if isinstance(value, list):
        return next((why for why in (hiera_refuses(v, False) for v in value) if why), None)
    return None


def hiera_host_token(agent, text):
    """The first interpolation in the looked-up value of a Hiera document
    that only a lookup fills in, or None; None too where the lookup refuses
    the value (hiera_rejection)."""
    if agent != "hiera" or "%{" not in text:
        return None
    host_tokens = []
    try:
        hiera_reading(looked_up(text), host_tokens)
    except Rejected:
        return None
    return host_tokens[0] if host_tokens else None


def hiera_rejection(agent, text):
    """Why Puppet's lookup refuses the looked-up value of a Hiera document
    whatever the host, or None."""
    if agent != "hiera":
        return None
    try:
        hiera_reading(looked_up(text), [])
    except Rejected as why:
        return str(why)
    return None


def loader_refuses(agent, documents, text):
    """Why the agent's loader refuses or misreads a file of one document, or
    None: see the module's note on corrected values."""
    n = documents[0][0]
    if agent == "hiera":
        for word, why in HIERA_REFUSED.items():
            if word in text:
                return why
        if any(word in text for word in ["sym_web", "boolkey", *UNNAMED_NUMBER_KEYS]):
            try:
                if why := hiera_refuses(looked_up(text)):
                    return why
            except yaml.YAMLError:
                return "the YAML parsers refuse it (a plain :sym_web in a flow collection)"
    if agent == "logstash" and any(logstash_past_range(number) for number in documents[0][1]):
        return "Logstash reads a number no layer can hold: an integer past 64 bits or an infinity"
    if agent == "beats" and saved_twice(n, agent):
        return "go-yaml misreads a file with two byte order marks"
    if agent == "hiera" and saved_twice(n, agent):
        return "Psych, handed both byte order marks, reads the second as a character of the first line"
    if agent == "hiera" and hiera_mark_misread(n):
        return "Psych, handed the byte order mark, keeps the first line's key alone or refuses its ---"
    if agent == "hiera" and (hiera_lookup_options(n) or ("", False))[1]:
        return "lookup_options change what a lookup of telegraf::inputs hands the module"
    if agent == "beats" and any(form in text for form in REFUSED_BY_GO_YAML):
        return "go-yaml refuses a null or timestamp tag on this text"
    if agent == "beats" and f": {TYPED_KEY_VALUE}" in text:
        return "go-yaml types a key as a boolean or a number, which the Beat's configuration refuses"
    if agent == "beats" and text.startswith("%YAML 1.2"):
        return "go-yaml refuses a document under %YAML 1.2"
    if agent == "vector" and later_documents(documents):
        return "Vector's loader refuses a second document, even an empty one"
    if carried_unholdable(agent, text):
        return UNHOLDABLE_WHY
    return None


def unholdable(value):
    """How many values no layer can hold stand in a value as the agent reads
    it: the infinities, nan, integers outside the signed 64-bit range."""
    if isinstance(value, dict):
        return sum(unholdable(v) for v in value.values())
    if isinstance(value, list):
        return sum(unholdable(v) for v in value)
    if isinstance(value, float):
        return 0 if math.isfinite(value) else 1
    return 0 if type(value) is not int or -2**63 <= value < 2**63 else 1


def carried_unholdable(agent, text):
    """How many values no layer can hold the import carries into the layer
    of a one-document file: those of its input, its defaults merged."""
    try:
        if agent == "beats":
            return unholdable(go_yaml_reading(first_document(text))["filebeat.inputs"])
        if agent == "hiera":
            return 0 if hiera_host_token(agent, text) else unholdable(looked_up(text))
        if agent == "vector":
            return unholdable(YAML(typ="safe", pure=True).load(text)["sources"])
    except Exception:  # a form the independent reader refuses: refused for its own reason
        return 0
    return 0


# A value no layer can hold, as the import's one refusal names each.
UNHOLDABLE_NAMED = re.compile(r" \((?:-?inf|nan|integer -?[0-9x_a-f]+, (?:above|below) -?[0-9]+)\)")


def refusal_findings(program, agent, files, documents, why, text=""):
    """A file the agent's loader refuses or misreads: the import must refuse
    it; a value no layer can hold, every one named in one message."""
    code, output, _ = imported(program, agent, files)
    if code == 0:
        return {documents[0][0]: [f"under-refusal: imported, where {why}"]}
    if why == UNHOLDABLE_WHY:
        want = carried_unholdable({"filebeat": "beats"}.get(agent, agent), text)
        named = len(UNHOLDABLE_NAMED.findall(output))
        if "a spec file cannot hold" not in output or named != want:
            return {documents[0][0]: [f"the refusal names {named} of the {want} values no layer can hold: "
                                      f"{output.strip()}"[:400]]}
    return {documents[0][0]: []}


def check_beats(program, documents):
    text = beats_text(documents)
    data = saved_as(text, documents[0][0], "beats")
    if why := loader_refuses("beats", documents, text):
        return refusal_findings(program, "filebeat", {"filebeat.yml": data}, documents, why, text)
    want_doc = go_yaml_reading(as_text(first_document(data)))
    layer = imported_layer(program, "filebeat", {"filebeat.yml": data})
    found = {}
    for (n, _, _), want in zip(documents, want_doc["filebeat.inputs"]):
        want = dict(want)
        del want["type"]
        if alias_merge_key(n):
            # PyYAML merges an alias of a merge key; go-yaml keeps it as the key "<<".
            want["z"] = {"<<": want["z"]}
        want["id"] = f"tcp-in-{n}"
        got = layer["spec"]["instances"][f"inputs.in-{n}"]["options"]["streams"][0]
        found[n] = differences(strip_nulls(want), got)
    return found


def check_hiera(program, documents):
    text = hiera_text(documents)
    n = documents[0][0]
    data = saved_as(text, n, "hiera")
    why = loader_refuses("hiera", documents, text)
    # A value no layer can hold beside an interpolation the lookup refuses:
    # either refusal is the import's to give first.
    if why and not (why == UNHOLDABLE_WHY and hiera_rejection("hiera", text)):
        return refusal_findings(program, "hiera", hiera_files(data), documents, why, text)
    if why := hiera_rejection("hiera", text):
        return rejection_findings(program, saved_as(text + OTHER_TELEGRAF_KEY, n, "hiera"), documents, why)
    if token := hiera_host_token("hiera", text):
        return interpolation_findings(program, hiera_files(data), documents, token)
    # PyYAML keeps a second mark as a character; Psych reads a comment after it.
    want_doc = as_text(next(yaml.load_all(data, Loader=PsychLoader)))
    want_doc["telegraf::inputs"] = hiera_reading(want_doc["telegraf::inputs"], [])
    layer = imported_layer(program, "hiera", hiera_files(data))
    found = {}
    # Telegraf numbers the second and later instances of a plugin.
    for i, ((n, _, _), want) in enumerate(zip(documents, want_doc["telegraf::inputs"]["exec"])):
        got = layer["spec"]["instances"]["inputs.exec" + (f".{i + 1}" if i else "")]["options"]
        found[n] = differences(strip_nulls(want), got)
    return found


# A key of the data file beside telegraf::inputs, so that an import that
# leaves telegraf::inputs out still writes a layer.
OTHER_TELEGRAF_KEY = "telegraf::global_tags: {dc: fra}\n"


def rejection_findings(program, data, documents, why):
    """A document whose telegraf::inputs Puppet's lookup refuses whatever the
    host: the import must refuse it, saying why, not leave the key out as
    one a lookup fills in. The file holds another key the import writes."""
    code, output, _ = imported(program, "hiera", hiera_files(data))
    if code == 0:
        return {documents[0][0]: [f"under-refusal: imported without telegraf::inputs, where {why}: {output.strip()}"[:400]]}
    if not any(reason in output for reason in ["Puppet's lookup refuses", "duplicate key", "a spec file cannot hold"]):
        return {documents[0][0]: [f"refused for another reason than {why}: {output.strip()}"[:400]]}
    return {documents[0][0]: []}


def interpolation_findings(program, files, documents, token):
    """A document whose telegraf::inputs holds an interpolation only a lookup
    fills in: the import must leave the key out, saying so, which leaves the
    file (the key is its only one) without a layer."""
    code, output, layer = imported(program, "hiera", files)
    if code == 0:
        got = layer["spec"]["instances"].get("inputs.exec", {}).get("options")
        return {documents[0][0]: [f"$: {token} imported as literal text: {got!r}"[:300]]}
    if "holds the interpolation %{" not in output:
        return {documents[0][0]: [f"exited {code} without naming the interpolation: {output.strip()}"]}
    return {documents[0][0]: []}


# Numbers of the pipeline language as Logstash reads them: an integer (octal
# after a leading zero) exactly, as Ruby does, a decimal as the nearest
# double, an infinity past the range.
LOGSTASH_HALFWAY = 2**1024 - 2**970  # from here on a decimal rounds to infinity
LOGSTASH_NUMBERS = ["0", "7", "-5", "-0", "0640", "-010", "00", str(2**63 - 1), str(-2**63), "0777777777777777777777",
                    "1.5", "-0.25", "007.5", "99999999999999999999.5", "0." + "0" * 400 + "1",
                    str(LOGSTASH_HALFWAY - 1) + ".0", "1" + "0" * 308 + ".0", "-" + str(LOGSTASH_HALFWAY - 1) + ".5"]
LOGSTASH_PAST_RANGE = [str(2**63), str(-2**63 - 1), "02000000000000000000000", "99999999999999999999",
                       "1" + "0" * 400 + ".5", "-" + "9" * 310 + ".0", str(LOGSTASH_HALFWAY) + ".0",
                       "2" + "0" * 308 + ".0"]


def ruby_number(text):
    if "." in text:
        return float(text)
    body = text.lstrip("-")
    sign = -1 if text.startswith("-") else 1
    return sign * int(body, 8) if len(body) > 1 and body[0] == "0" else int(text)


def logstash_past_range(text):
    value = ruby_number(text)
    return value in (float("inf"), float("-inf")) if isinstance(value, float) else not -2**63 <= value < 2**63


def logstash_document(rnd, n):
    numbers = [rnd.choice(LOGSTASH_PAST_RANGE) if rnd.random() < 0.01 else rnd.choice(LOGSTASH_NUMBERS)
               for _ in range(VALUES_PER_DOCUMENT)]
    settings = "".join(f"    v{i} => {number}\n" for i, number in enumerate(numbers))
    return n, numbers, settings


def logstash_text(documents):
    return "input {\n" + "".join(f"  generator {{\n    id => \"d{n}\"\n" + settings + "  }\n"
                                   for n, _, settings in documents) + "}\n"


def check_logstash(program, documents):
    text = logstash_text(documents)
    if why := loader_refuses("logstash", documents, text):
        return refusal_findings(program, "logstash", {"pipeline.conf": text}, documents, why)
    layer = imported_layer(program, "logstash", {"pipeline.conf": text})
    found = {}
    for n, numbers, _ in documents:
        want = {f"v{i}": ruby_number(number) for i, number in enumerate(numbers)}
        found[n] = differences(want, layer["spec"]["instances"][f"input.generator.d{n}"]["options"])
    return found


def check_vector(program, documents):
    text = vector_text(documents)
    data = saved_as(text, documents[0][0], "vector")
    if why := loader_refuses("vector", documents, text):
        return refusal_findings(program, "vector", {"vector.yaml": data}, documents, why, text)
    reader = YAML(typ="safe", pure=True)
    want_doc = reader.load(data)
    layer = imported_layer(program, "vector", {"vector.yaml": data})
    found = {}
    for n, _, _ in documents:
        want = dict(want_doc["sources"][f"src{n}"])
        del want["type"]
        got = layer["spec"]["instances"][f"sources.demo_logs.src{n}"]["options"]
        found[n] = differences(strip_nulls(want), got)
    return found


def write(workdir, relative, data):
    path = os.path.join(workdir, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)


def imported(program, agent, files):
    """Import the files into a scratch working copy: (status, output, layer or None)."""
    target, layer_path = {"filebeat": ("filebeat.yml", "layers/imported/filebeat.toml"),
                          "logstash": ("pipeline.conf", "layers/imported/pipeline.toml"),
                          "winlogbeat": ("winlogbeat.yml", "layers/imported/winlogbeat.toml"),
                          "vector": (next(iter(files)), "layers/imported/" + os.path.splitext(next(iter(files)))[0] + ".toml"),
                          "hiera": ("puppet", "layers/hiera/common/common.toml")}[agent]
    with working_copy() as workdir:
        for relative, data in files.items():
            write(workdir, relative, data)
        code, output = run_status(program, workdir, ["import", agent, target])
        layer = layer_of(workdir, layer_path) if code == 0 else None
    return code, output, layer


class ImportRefused(RuntimeError):
    """An import that must succeed exited with an error."""


def imported_layer(program, agent, files):
    """The layer an import that must succeed writes."""
    code, output, layer = imported(program, agent, files)
    if code != 0:
        raise ImportRefused(f"import {agent} exited {code}: {output}")
    return layer


# Go's strconv.ParseBool, as the Beats' configuration library reads a text.
PARSE_BOOL = {"1": True, "t": True, "T": True, "TRUE": True, "true": True, "True": True,
              "0": False, "f": False, "F": False, "FALSE": False, "false": False, "False": False}


def beats_boolean_cases():
    for text in list(PARSE_BOOL) + ["yes", "off", "tRUE", "maybe", ""]:
        doc = ("filebeat.inputs:\n  - {type: tcp, id: a}\n  - {type: tcp, id: b, enabled: " + double_quoted(text) +
               "}\noutput.elasticsearch: {hosts: [e], enabled: " + double_quoted(text) + "}\n"
               "output.logstash: {hosts: [l]}\n")
        want = PARSE_BOOL.get(text)

        def check(code, output, layer, want=want, text=text):
            if want is None:
                if code == 0 or not re.search(r"filebeat\.yml: (input b: |output\.elasticsearch\.)enabled is", output):
                    return [f"enabled {text!r}: the Beat refuses it, the import gave {code}: {output.strip()}"]
                return []
            if code != 0:
                return [f"enabled {text!r}: exited {code}: {output}"]
            if ("inputs.b" in layer["spec"]["instances"]) != want:
                return [f"enabled {text!r}: input b imported is {not want}"]
            return []
        yield f"beats enabled {text!r}", "filebeat", {"filebeat.yml": doc}, check


def expect_value(path, want):
    def check(code, output, layer):
        if code != 0:
            return [f"exited {code}: {output.strip()}"]
        got = layer
        for key in path:
            got = got.get(key) if isinstance(got, dict) else None
        return differences(want, got)
    return check


def expect_refusal(*parts):
    def check(code, output, layer):
        if code == 0:
            return ["imported; the agent's loader refuses it"]
        missing = [part for part in parts if part not in output]
        return [f"the refusal does not name {missing}: {output.strip()}"] if missing else []
    return check


def expect_warning(path, want, *parts):
    def check(code, output, layer):
        found = expect_value(path, want)(code, output, layer)
        missing = [part for part in parts if part not in output]
        return found + ([f"no warning naming {missing}: {output.strip()}"] if missing else [])
    return check


def expect_instances(names, *parts):
    """The layer holds these instances, and the output these parts."""
    def check(code, output, layer):
        if code != 0:
            return [f"exited {code}: {output.strip()}"]
        found = [] if sorted(layer["spec"]["instances"]) == names else [f"instances {sorted(layer['spec']['instances'])}"]
        missing = [part for part in parts if part not in output]
        return found + ([f"no warning naming {missing}: {output.strip()}"] if missing else [])
    return check


HIERA = "version: 5\nhierarchy:\n  - name: Common\n    path: common.yaml\n"


def hiera_files(data):
    return {"puppet/hiera.yaml": HIERA, "puppet/data/common.yaml": data}


def fixed_cases():
    vec = ["spec", "instances", "sources.stdin.s", "options"]
    exe = ["spec", "instances", "inputs.exec", "options"]
    vector_head = "sources:\n  s:\n    type: stdin\n"
    yield ("vector null keys keep their text", "vector",
           {"v.yaml": vector_head + "    null: 1\n    ~: 2\n    NULL: 3\n"}, expect_value(vec, {"null": 1, "~": 2, "NULL": 3}))
    yield ("vector JSON repeated top key", "vector",
           {"v.json": '{"sources": {"s": {"type": "stdin"}},\n"sources": {}}'},
           expect_refusal("v.json", "line 2", 'duplicate key "sources"'))
    yield ("vector JSON repeated inner key", "vector",
           {"v.json": '{"sources": {"s": {"type": "stdin",\n "a": 1,\n "a": 2}}}'},
           expect_refusal("v.json", "line 3", 'duplicate key "a"'))
    yield ("vector key with U+0001 beside a quoted key", "vector",
           {"v.yaml": vector_head + "    \"owner's\": \"\\x01\"\n    \"a\\x01b\": 1\n"},
           expect_value(vec, {"owner's": "\x01", "a\x01b": 1}))
    for agent, files in [("vector", {"v.yaml": vector_head + "    k: a\0x41b\n"}),
                         ("filebeat", {"filebeat.yml": "filebeat.inputs:\n  - {type: tcp, k: a\0_b}\n"}),
                         ("hiera", hiera_files("telegraf::inputs:\n  exec:\n    - {k: a\0x41b}\n"))]:
        yield f"{agent}: a NUL byte", agent, files, expect_refusal("line", "NUL")
    yield ("vector anchored null key keeps its text", "vector", {"v.yaml": vector_head + "    &n ~: 1\n"},
           expect_value(vec, {"~": 1}))
    yield ("vector empty key", "vector", {"v.yaml": vector_head + "    k: {: 1}\n"},
           expect_refusal("v.yaml", "line 4"))
    yield ("vector !!merge <<", "vector", {"v.yaml": "b: &b {x: 1}\n" + vector_head + "    !!merge <<: *b\n"},
           expect_refusal("v.yaml", "line 5", "merge key"))
    for agent, files in [("vector", {"v.yaml": vector_head + "    k: a\x01b\n"}),
                         ("filebeat", {"filebeat.yml": "filebeat.inputs:\n  - {type: tcp, k: 'a\x7fb'}\n"}),
                         ("hiera", hiera_files("telegraf::inputs:\n  exec:\n    - {k: \"a\x1bb\"}\n"))]:
        yield f"{agent}: a raw control character", agent, files, expect_refusal("line", "control character")
    for agent, files in [("vector", {"v.yaml": vector_head + "    k: \"\\ud83d\\ude00\"\n"}),
                         ("filebeat", {"filebeat.yml": "filebeat.inputs:\n  - {type: tcp, k: \"\\ud83d\\ude00\"}\n"}),
                         ("hiera", hiera_files("telegraf::inputs:\n  exec:\n    - {k: \"\\ud83d\\ude00\"}\n"))]:
        yield (f"{agent}: a surrogate pair of \\u escapes", agent, files,
               expect_refusal("line", "invalid Unicode character escape"))
    yield ("beats null key", "filebeat", {"filebeat.yml": "filebeat.inputs:\n  - type: tcp\n    ~: x\n"},
           expect_refusal("filebeat.yml", "line 3", 'the key "~" is null'))
    yield ("beats anchored null key", "filebeat",
           {"filebeat.yml": "filebeat.inputs:\n  - type: tcp\n    &n ~: x\n"},
           expect_refusal("filebeat.yml", "line 3", 'the key "~" is null'))
    yield ("beats scalar tagged ! stays text", "filebeat",
           {"filebeat.yml": "filebeat.inputs:\n  - {type: tcp, id: a, k: ! 12}\noutput.logstash: {hosts: [l]}\n"},
           expect_value(["spec", "instances", "inputs.a", "options", "streams"], [{"id": "tcp-a", "k": "12"}]))
    yield ("hiera null key", "hiera", hiera_files("telegraf::inputs:\n  exec:\n    - null: 1\n"),
           expect_refusal("data/common.yaml", "line 3", 'the key "null" is null'))
    yield ("hiera anchored null key", "hiera", hiera_files("telegraf::inputs:\n  exec:\n    - {&n ~: 1}\n"),
           expect_refusal("data/common.yaml", "line 3", 'the key "~" is null'))
    yield ("beats merge of an alias of a list", "filebeat",
           {"filebeat.yml": "s: &s [a]\nfilebeat.inputs:\n  - {type: tcp, <<: *s}\n"},
           expect_refusal("filebeat.yml", "not an alias of a list"))
    yield ("beats key before << takes the merged value", "filebeat",
           {"filebeat.yml": "b: &b {x: 1}\nfilebeat.inputs:\n  - type: tcp\n    id: a\n    x: 2\n    <<: *b\n"
                            "output.logstash: {hosts: [l]}\n"},
           expect_value(["spec", "instances", "inputs.a", "options", "streams"], [{"id": "tcp-a", "x": 1}]))
    merges = "b: &b {x: 1, y: 1}\ns: &s [a, b]\ntelegraf::inputs:\n  exec:\n"
    yield ("hiera quoted << merges", "hiera", hiera_files(merges + "    - {'<<': *b}\n"),
           expect_value(exe, {"x": 1, "y": 1}))
    yield ("hiera key before << takes the merged value", "hiera",
           hiera_files(merges + "    - x: 2\n      <<: *b\n      y: 3\n"), expect_value(exe, {"x": 1, "y": 3}))
    yield ("hiera << of an alias of a list stays a key", "hiera", hiera_files(merges + "    - {<<: *s, z: 1}\n"),
           expect_warning(exe, {"<<": ["a", "b"], "z": 1}, "data/common.yaml", 'key named "<<"'))
    yield ("hiera base 60 is noted", "hiera",
           hiera_files("telegraf::inputs:\n  exec:\n    - a: 1:2:3:4\n      c: 1:60\n"),
           expect_warning(exe, {"a": "1:2:3:4", "c": "1:60"}, "data/common.yaml", "a: 1:2:3:4", "in base 60"))
    for form in [":foo", "!ruby/symbol foo"]:
        yield (f"hiera {form} refused", "hiera", hiera_files(f"telegraf::inputs:\n  exec:\n    - b: {form}\n"),
               expect_refusal("data/common.yaml", "Ruby symbol", "Puppet's lookup refuses"))
    for form in ["2001-12-14", "2001-12-14t21:59:43.10-05:00", "2001-12-14 21:59:43.10 -5"]:
        yield (f"hiera {form} refused", "hiera", hiera_files(f"telegraf::inputs:\n  exec:\n    - {{since: {form}}}\n"),
               expect_refusal("data/common.yaml", "since: " + form, "safe loading"))
    yield ("winlogbeat enabled as a text", "winlogbeat",
           {"winlogbeat.yml": "winlogbeat.event_logs:\n  - {name: App, enabled: \"false\"}\n  - {name: Sys}\n"
                              "output.logstash: {hosts: [l]}\n"},
           lambda code, output, layer: [] if code == 0 and list(layer["spec"]["instances"]) == ["inputs.sys"]
           else [f"exited {code}: {output.strip()} {layer and list(layer['spec']['instances'])}"])
    for key in ["y", "on", "1", "0x1F", "08", ".inf", "-.Inf", ".nan", ".NaN"]:
        yield (f"beats: the plain key {key} refused naming it", "filebeat",
               {"filebeat.yml": f"filebeat.inputs:\n  - type: tcp\n    {key}: x\n"},
               expect_refusal("filebeat.yml", "line 3", f'the key "{key}" is a'))
    yield ("beats: typed keys quoted are text", "filebeat",
           {"filebeat.yml": "filebeat.inputs:\n  - {type: tcp, id: a, 'y': 1, \"on\": 2, '1': 3}\n"
                            "output.logstash: {hosts: [l]}\n"},
           expect_value(["spec", "instances", "inputs.a", "options", "streams"],
                        [{"id": "tcp-a", "y": 1, "on": 2, "1": 3}]))
    yield from hiera_lookup_cases()
    yield ("beats: %YAML 1.2 refused naming it", "filebeat",
           {"filebeat.yml": "%YAML 1.2\n---\nfilebeat.inputs: [{type: tcp}]\n"},
           expect_refusal("filebeat.yml", "%YAML 1.2"))
    yield ("vector: %YAML 1.2 is read", "vector", {"v.yaml": "%YAML 1.2\n---\n" + vector_head + "    k: 1\n"},
           expect_value(vec, {"k": 1}))
    yield from unholdable_cases()
    yield from beats_boolean_cases()
    yield from windows_cases()
    yield from tag_cases()
    yield from beats_import_cases()


def unholdable_cases():
    """Values the agent reads that no layer can hold: one refusal names every
    key that holds one, and a value the import leaves out refuses nothing."""
    below = "(integer -9223372036854775809, below -9223372036854775808)"
    above = "(integer 18446744073709551616, above 9223372036854775807)"
    values = "{a: .inf, b: [-.Inf, .NaN], c: -9223372036854775809, d: 18446744073709551616}"
    named = [".a (inf)", ".b[0] (-inf)", ".b[1] (nan)"]
    yield ("vector: values no layer can hold, every key named", "vector",
           {"v.yaml": "sources:\n  s: {type: stdin, " + values[1:] + "\n"},
           expect_refusal("v.yaml: a spec file cannot hold", *named, ".c " + below, ".d " + above))
    yield ("filebeat: values no layer can hold, every key named", "filebeat",
           {"filebeat.yml": "filebeat.inputs:\n  - {type: tcp, a: .inf, b: [-.Inf, .NaN], d: 9223372036854775808}\n"},
           expect_refusal("filebeat.yml: a spec file cannot hold", *named,
                          ".d (integer 9223372036854775808, above 9223372036854775807)"))
    yield ("hiera: values no layer can hold, every key named", "hiera",
           hiera_files("telegraf::inputs:\n  exec:\n    - " + values + "\n"),
           expect_refusal("data/common.yaml: a spec file cannot hold", *named, ".c " + below, ".d " + above))
    yield ("vector: a value no layer can hold where the import leaves it out", "vector",
           {"v.yaml": "api: {x: .nan}\nsources:\n  s: {type: stdin, k: 1}\n"},
           expect_value(["spec", "instances", "sources.stdin.s", "options"], {"k": 1}))


def hiera_lookup_cases():
    """Forms Psych and Puppet's lookup read their own way, as the import
    writes or refuses them."""
    exe = ["spec", "instances", "inputs.exec", "options"]
    head = "telegraf::inputs:\n  exec:\n    - "
    yield ("hiera: number keys are named as Ruby writes them", "hiera",
           hiera_files(head + "{010: a, 0x1F: b, +7: c, 1_000: d, 1.50: e, 1.0e+20: f, 0.00001: g, '0x1F': h}\n"),
           expect_value(exe, {"8": "a", "31": "b", "7": "c", "1000": "d", "1.5": "e", "1.0e+20": "f", "1.0e-05": "g",
                              "0x1F": "h"}))
    yield ("hiera: a key in base 60 refused naming it", "hiera", hiera_files(head + "{1:30: a}\n"),
           expect_refusal("data/common.yaml", 'the key "1:30"', "base 60"))
    yield ("hiera: .inf beside .Inf refused as one key", "hiera", hiera_files(head + "{.inf: a, .Inf: b}\n"),
           expect_refusal("data/common.yaml", 'duplicate key ".Inf"'))
    yield ("hiera: an empty set refused naming it", "hiera", hiera_files(head + "{k: !!set {}}\n"),
           expect_refusal("data/common.yaml", "k: a set's tag"))
    yield ("hiera: Psych's string tags are text", "hiera", hiera_files(head + "{k: !ruby/string abc, j: !str 12}\n"),
           expect_value(exe, {"k": "abc", "j": "12"}))
    for form, token, reason in [("%{foo('x')}", "%{foo('x')}", "Unknown interpolation method 'foo'"),
                                ("x%{alias('k')}", "%{alias('k')}", "'alias' interpolation is only permitted"),
                                ("%{a..b}", "%{a..b}", "Syntax error in string"),
                                ("%{lookup('telegraf::inputs')}", "%{lookup('telegraf::inputs')}",
                                 "a recursive lookup")]:
        yield (f"hiera: {form} refused naming Puppet's reason", "hiera",
               hiera_files(head + "{k: " + double_quoted(form) + "}\n" + OTHER_TELEGRAF_KEY),
               expect_refusal("data/common.yaml", token, "Puppet's lookup refuses: " + reason))
    yield ("hiera: a key interpolated into another's name refused as a repeated key", "hiera",
           hiera_files(head + "{'a%{}': 1, a: 2}\n" + OTHER_TELEGRAF_KEY),
           expect_refusal("data/common.yaml", 'duplicate key "a"', '"a%{}"'))


def windows_cases():
    """Files saved on Windows: each with two top-level keys."""
    winlog = "winlogbeat.event_logs:\n  - name: Application\noutput.logstash:\n  hosts: [l]\n"
    app = ["spec", "instances", "inputs.application", "options", "use_output"]
    yield ("winlogbeat: a byte order mark and CR LF", "winlogbeat", {"winlogbeat.yml": windows_saved(winlog)},
           expect_value(app, "imported-winlogbeat"))
    for codec in ["utf-16-le", "utf-16-be"]:
        yield (f"winlogbeat: {codec} after its byte order mark", "winlogbeat",
               {"winlogbeat.yml": windows_saved(winlog).encode(codec)}, expect_value(app, "imported-winlogbeat"))
    yield ("filebeat: a byte order mark and CR LF", "filebeat",
           {"filebeat.yml": windows_saved("filebeat.inputs: [{type: tcp, id: a}]\noutput.logstash: {hosts: [l]}\n")},
           expect_value(["spec", "instances", "inputs.a", "options", "use_output"], "imported-filebeat"))
    # Puppet reads hiera.yaml as a data file, its mark kept: before a
    # comment the mark is read past, before "version: 5" it keeps that
    # line alone.
    yield ("hiera: a byte order mark and CR LF", "hiera",
           {"puppet/hiera.yaml": windows_saved("# levels\n" + HIERA),
            "puppet/data/common.yaml": windows_saved("# common\ntelegraf::inputs:\n  exec:\n    - {k: 1}\n"
                                                     "telegraf::global_tags: {dc: fra}\n")},
           expect_value(["spec", "instances", "inputs.exec", "options"], {"k": 1}))
    yield ("hiera: a byte order mark before version: 5 in hiera.yaml", "hiera",
           {"puppet/hiera.yaml": windows_saved(HIERA), "puppet/data/common.yaml": "telegraf::inputs: {exec: [{}]}\n"},
           expect_refusal("hiera.yaml", "byte order mark"))
    yield ("vector: a byte order mark and CR LF", "vector",
           {"v.yaml": windows_saved("data_dir: /d\nsources:\n  s: {type: stdin, k: 1}\n")},
           expect_value(["spec", "instances", "sources.stdin.s", "options"], {"k": 1}))
    yield ("hiera: UTF-16 is refused naming it", "hiera",
           {"puppet/hiera.yaml": HIERA,
            "puppet/data/common.yaml": windows_saved("telegraf::inputs: {exec: [{k: 1}]}\n").encode("utf-16-le")},
           expect_refusal("common.yaml", "UTF-16"))
    yield ("vector: UTF-16 is refused naming it", "vector",
           {"v.yaml": windows_saved("sources: {s: {type: stdin}}\n").encode("utf-16-be")},
           expect_refusal("v.yaml", "UTF-16"))


def tag_cases():
    """Tags each loader reads its own way, and an escape go-yaml does not know."""
    vec = ["spec", "instances", "sources.stdin.s", "options"]
    exe = ["spec", "instances", "inputs.exec", "options"]
    streams = ["spec", "instances", "inputs.a", "options", "streams"]
    beats_head = "output.logstash: {hosts: [l]}\nfilebeat.inputs:\n  - type: tcp\n    id: a\n"
    vector_head = "sources:\n  s:\n    type: stdin\n"
    hiera_head = "telegraf::inputs:\n  exec:\n    - "
    yield ("beats: a tag of the document's own keeps the text", "filebeat",
           {"filebeat.yml": beats_head + "    x: !x 1.5e3\n    w: !x true\n    f: !!float 1\n    p: .5_5\n"},
           expect_value(streams, [{"id": "tcp-a", "x": "1.5e3", "w": "true", "f": 1.0, "p": 0.55}]))
    yield ("vector: a tag of the document's own keeps the text, !!int 0777 is 777", "vector",
           {"v.yaml": vector_head + "    x: !x 1.5e3\n    y: !x true\n    z: !!int 0777\n    f: !!float 1\n"},
           expect_value(vec, {"x": "1.5e3", "y": "true", "z": 777, "f": 1.0}))
    yield ("hiera: a tag of the document's own types as a plain scalar", "hiera",
           hiera_files(hiera_head + "{x: !x 1.5e+3, y: !x true, f: !!float 1, b: !!binary aGVsbG8=}\n"),
           expect_value(exe, {"x": 1500.0, "y": True, "f": 1.0, "b": "hello"}))
    yield ("beats: null tags on null spellings are left out, past 64 bits is a float", "filebeat",
           {"filebeat.yml": beats_head + "    a: !!null ~\n    b: !!null ''\n    c: !<tag:yaml.org,2002:null> ~\n"
                                         "    m: 18446744073709551616\n"},
           expect_warning(streams, [{"id": "tcp-a", "m": 1.8446744073709552e19}], "a is null; left out",
                          "m: 18446744073709551616 is an integer past 64 bits", "no longer exact"))
    for form in REFUSED_BY_GO_YAML:
        yield (f"beats: {form} refused naming the key", "filebeat",
               {"filebeat.yml": beats_head + f"    since: {form}\n"},
               expect_refusal("filebeat.yml", "line 5", "since: " + form.split(" ")[1] + " is not"))
    yield ("vector: floats with leading zeros", "vector", {"v.yaml": vector_head + "    r: 00.5\n    s: 01.5\n    i: 007\n"},
           expect_value(vec, {"r": 0.5, "s": 1.5, "i": "007"}))
    yield ("beats: !!binary decoded", "filebeat", {"filebeat.yml": beats_head + "    b: !!binary aGVsbG8=\n"},
           expect_value(streams, [{"id": "tcp-a", "b": "hello"}]))
    yield ("beats: !!binary of bytes that are not text", "filebeat",
           {"filebeat.yml": beats_head + "    b: !!binary //79\n"},
           expect_refusal("filebeat.yml", "line 5", "b: the !!binary value decodes to bytes that are not UTF-8 text"))
    yield ("beats: \\/ in double quotes", "filebeat", {"filebeat.yml": beats_head + '    p: "a\\/b"\n'},
           expect_refusal("filebeat.yml", "line 5, column 10", "found unknown escape character"))
    yield ("vector: \\/ in double quotes is /", "vector", {"v.yaml": vector_head + '    p: "a\\/b"\n'},
           expect_value(vec, {"p": "a/b"}))
    yield ("hiera: \\/ in double quotes is /", "hiera", hiera_files(hiera_head + '{p: "a\\/b"}\n'),
           expect_value(exe, {"p": "a/b"}))
    yield ("hiera: values Puppet's loader may read otherwise, reached through a merge or an alias", "hiera",
           hiera_files("extra::base: &b\n  t: 1:20\n  s: 1,000\ntelegraf::inputs:\n  exec:\n    - {<<: *b}\n"
                       "  mem: [*b]\n"),
           expect_warning(exe, {"t": "1:20", "s": "1,000"}, "data/common.yaml: line 2", "t: 1:20", "in base 60",
                          "s: 1,000"))


def beats_import_cases():
    """What the Beats import takes, refuses, and says, where the Beat runs the file."""
    own = "filebeat.inputs: [{type: tcp, id: own}]\noutput.logstash: {hosts: [l]}\n"
    yield ("beats: a list index in a section the Beat never reads", "filebeat",
           {"filebeat.yml": "x-defaults: {tags.0: a}\n" + own},
           expect_instances(["inputs.own"], "x-defaults.tags is not imported"))
    yield ("beats: filebeat.config.inputs.enabled from a variable", "filebeat",
           {"filebeat.yml": own + "filebeat.config.inputs: {enabled: '${FB_RELOAD:true}', path: inputs.d/*.yml}\n"},
           expect_refusal("filebeat.yml", "filebeat.config.inputs.enabled", "the variable FB_RELOAD"))
    yield ("beats: a credential in an ssl object and as a dotted key", "filebeat",
           {"filebeat.yml": "filebeat.inputs: [{type: tcp, id: own}]\noutput.elasticsearch:\n  hosts: [e]\n"
                            "  ssl: {key_passphrase: p1, certificate: /c.pem}\n  ssl.key_passphrase: p2\n"},
           expect_instances(["inputs.own"], "is now Secret imported_filebeat_ssl_key_passphrase"))
    inputs = {"inputs.d/a.yml": "- {type: udp, id: a}\n", "inputs.d/sub/b.yml": "- {type: udp, id: b}\n"}
    yield ("beats: a path that ends in '/' matches nothing in Go", "filebeat",
           {"filebeat.yml": own + "filebeat.config.inputs.path: inputs.d/*/\n", **inputs},
           expect_instances(["inputs.own"], "filebeat.config.inputs (inputs.d/*/) are not imported: no file matches"))
    yield ("beats: doubled '/'s Go cleans away", "filebeat",
           {"filebeat.yml": own + "filebeat.config.inputs.path: ${path.config}//inputs.d//*.yml\n", **inputs},
           expect_instances(["inputs.a", "inputs.own"]))
    many = ", ".join(f"o{i}: 1" for i in range(10000))
    yield ("beats: a layer past the key limit says what to do", "filebeat",
           {"filebeat.yml": "filebeat.inputs: [{type: tcp, id: a, " + many + "}]\n"},
           expect_refusal("more than 10000 keys", "split the inputs over several configuration files"))
    yield ("logstash: an integer past 64 bits", "logstash",
           {"pipeline.conf": "input {\n  generator {\n    n => 99999999999999999999\n  }\n}\n"},
           expect_refusal("pipeline.conf", "n => 99999999999999999999", "line 3"))
    yield ("logstash: an integer past 64 bits in the first of two plugins", "logstash",
           {"pipeline.conf": "input {\n  generator {\n    n => 99999999999999999999\n  }\n  stdin { }\n}\n"},
           expect_refusal("pipeline.conf", "n => 99999999999999999999", "line 3"))
    yield ("logstash: values near the 64-bit range", "logstash",
           {"pipeline.conf": "input { generator { m => 0777777777777777777777 r => 99999999999999999999.5 } }\n"},
           expect_value(["spec", "instances", "input.generator.generator", "options"],
                        {"m": 2**63 - 1, "r": 1e20}))
    streams = ["spec", "instances", "inputs.a", "options", "streams"]
    yield ("beats: an alias of an anchored merge key is the key <<", "filebeat",
           {"filebeat.yml": "filebeat.inputs:\n  - {type: tcp, id: a, m: {&mk <<: {p: 1}}, z: {*mk : {q: 2}}}\n"
                            "output.logstash: {hosts: [l]}\n"},
           expect_value(streams, [{"id": "tcp-a", "m": {"p": 1}, "z": {"<<": {"q": 2}}}]))
    yield ("beats: the first document is read, a later one named", "filebeat",
           {"filebeat.yml": own + "---\nfilebeat.inputs: [{type: udp, id: later}]\n"},
           expect_instances(["inputs.own"], "filebeat.yml: line 4, column 1: document 2 is not imported"))
    yield ("beats: an empty document after the first", "filebeat", {"filebeat.yml": own + "---\n"},
           expect_instances(["inputs.own"]))
    yield ("vector: a second document is refused, as Vector's loader refuses it", "vector",
           {"v.yaml": "sources: {s: {type: stdin}}\n---\n"}, expect_refusal("v.yaml", "several documents"))
    for key in ["18446744073709551616", "0_8"]:
        yield (f"beats: the key {key} is a number to go-yaml", "filebeat",
               {"filebeat.yml": "filebeat.inputs:\n  - type: tcp\n    " + key + ": x\n"},
               expect_refusal("filebeat.yml", "line 3", f'the key "{key}" is a number'))
    yield ("beats: a key past the range of a double is text to go-yaml", "filebeat",
           {"filebeat.yml": "filebeat.inputs:\n  - {type: tcp, id: a, 1e999: x, -1e999: w, " + "0" + "9" * 400 + ": v}\n"
                            "output.logstash: {hosts: [l]}\n"},
           expect_value(streams, [{"id": "tcp-a", "1e999": "x", "-1e999": "w", "0" + "9" * 400: "v"}]))
    twice = "\ufeff\ufeff"
    yield ("beats: two byte order marks are refused naming them", "filebeat",
           {"filebeat.yml": (twice + "# saved twice\n" + own).encode("utf-8")},
           expect_refusal("filebeat.yml", "two byte order marks"))
    yield ("hiera: two byte order marks before a key are refused naming them", "hiera",
           hiera_files(twice + "telegraf::inputs:\n  exec:\n    - {k: 1}\ntelegraf::global_tags: {dc: fra}\n"),
           expect_refusal("data/common.yaml", "two byte order marks"))
    yield ("hiera: two byte order marks before a comment are refused naming them", "hiera",
           hiera_files(twice + "# saved twice\ntelegraf::inputs:\n  exec:\n    - {k: 1}\n"),
           expect_refusal("data/common.yaml", "two byte order marks"))
    yield ("hiera: a byte order mark before a key and more keys is refused naming it", "hiera",
           hiera_files("\ufeffprofile::role: web\ntelegraf::inputs:\n  exec:\n    - {k: 1}\n"),
           expect_refusal("data/common.yaml", "byte order mark"))
    yield ("hiera: a byte order mark before the one key", "hiera",
           hiera_files("\ufefftelegraf::inputs:\n  exec:\n    - {k: 1}\n"),
           expect_value(["spec", "instances", "inputs.exec", "options"], {"k": 1}))


def fixed_findings(program, agent, files, check):
    code, output, layer = imported(program, agent, files)
    return check(code, output, layer)


CHECK_ERRORS = (RuntimeError, tomllib.TOMLDecodeError, UnicodeDecodeError, KeyError)


def findings_of(check, *args):
    """What a check found, an error of the import or of its layer included."""
    try:
        return check(*args)
    except ImportRefused as error:
        return [f"over-refusal: {error}"]
    except CHECK_ERRORS as error:
        return [f"{type(error).__name__}: {error}"]


def alone(check, program, document):
    """What a check found in one document imported on its own."""
    return check(program, [document])[document[0]]


def batch_findings(check, program, documents):
    """What a check found in each of the documents imported together, by number.

    When the import of the whole file or its layer fails, each document is
    imported alone, so that the error is reported with the document it comes
    from; if each passes alone, the error of the whole is reported with the
    first."""
    try:
        return check(program, documents)
    except CHECK_ERRORS as error:
        found = {document[0]: findings_of(alone, check, program, document) for document in documents}
        if not any(found.values()):
            found[documents[0][0]] = [f"only with the others: {type(error).__name__}: {error}"]
        return found


def kind_of(found):
    """How a document's findings count: an under-refusal, an over-refusal, a
    silent difference, or another fault (of the layer written, say)."""
    if any(line.startswith("under-refusal") for line in found):
        return "under-refusals"
    if any(line.startswith("over-refusal") for line in found):
        return "over-refusals"
    if all(line.startswith("$") for line in found):
        return "silent differences"
    return "other faults"


def batches_of(agent, make, text_of, rnd):
    """The documents of one importer, drawn in order: ten to a file, but a
    document the agent's loader refuses, or saved twice, alone in its own."""
    together, alone = [], []
    for n in range(DOCUMENTS_PER_FORMAT):
        document = make(rnd, n)
        if (saved_twice(n, agent) or (agent == "hiera" and hiera_alone(n)) or
                loader_refuses(agent, [document], text_of([document])) or
                hiera_rejection(agent, text_of([document])) or hiera_host_token(agent, text_of([document]))):
            alone.append([document])
        else:
            together.append(document)
    return ([together[i:i + DOCUMENTS_PER_IMPORT] for i in range(0, len(together), DOCUMENTS_PER_IMPORT)] +
            alone)


def report(title, found):
    print(title)
    for line in found[:10]:
        print("  " + line)


def main():
    if len(sys.argv) != 2:
        print("usage: yaml_differential.py WICKCTL", file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    # The documents are drawn in one order, whatever runs them; each check
    # spends its time waiting for its own process, so they run side by side
    # on the cores this test may use.
    rnd = random.Random(45)
    formats = [("beats", beats_document, beats_text, check_beats), ("hiera", hiera_document, hiera_text, check_hiera),
               ("vector", vector_document, vector_text, check_vector),
               ("logstash", logstash_document, logstash_text, check_logstash)]
    batches = [(name, text_of, check, documents)
               for name, make, text_of, check in formats
               for documents in batches_of(name, make, text_of, rnd)]
    fixed = list(fixed_cases())
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(WORKERS, len(os.sched_getaffinity(0)))) as pool:
        generated = [pool.submit(batch_findings, check, program, documents) for _, _, check, documents in batches]
        fixed_runs = [pool.submit(findings_of, fixed_findings, program, agent, files, check)
                      for _, agent, files, check in fixed]
    failures = 0
    counts = {name: {} for name, *_ in formats}
    for (name, text_of, _, documents), run in zip(batches, generated):
        first, last = documents[0][0], documents[-1][0]
        for document in documents:
            found = run.result()[document[0]]
            if found:
                failures += 1
                kind = kind_of(found)
                counts[name][kind] = counts[name].get(kind, 0) + 1
                report(f"--- {name} document {document[0]} (imported with {first} to {last}):\n{text_of([document])}",
                       found)
    print(f"{failures} of {len(formats) * DOCUMENTS_PER_FORMAT} documents differ")
    for name, kinds in counts.items():
        print(f"{name}: {DOCUMENTS_PER_FORMAT} documents, " +
              ", ".join(f"{kinds.get(kind, 0)} {kind}"
                        for kind in ["silent differences", "over-refusals", "under-refusals", "other faults"]))
    fixed_failures = 0
    for (name, *_), run in zip(fixed, fixed_runs):
        if run.result():
            fixed_failures += 1
            report(f"--- fixed case {name}:", run.result())
    print(f"{fixed_failures} fixed cases differ")
    return 1 if failures or fixed_failures else 0


if __name__ == "__main__":
    sys.exit(main())
