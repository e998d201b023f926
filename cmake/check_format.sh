#!/usr/bin/env bash
# Checks that every C++ and C file git tracks in SOURCE_DIR is formatted as
# its .clang-format says: fails listing the files that are not.
#
#     check_format.sh SOURCE_DIR
#
# clang-format 14, Debian 12's, formats the tree: another release lays out
# some lines otherwise, so the check stops rather than list files that are
# fine. Tables laid out by hand stand between `// clang-format off` and
# `// clang-format on`.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: check_format.sh SOURCE_DIR" >&2; exit 2; }
cd "$1"

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "check_format: clang-format 14 is not installed (Debian package clang-format)" >&2
  exit 1
fi
version=$("$formatter" --version)
if [[ ! $version =~ version\ 14\. ]]; then
  echo "check_format: $formatter is not clang-format 14: $version" >&2
  exit 1
fi

# Each file is read in the formatter's --dry-run, which reports where the
# formatted text would differ; one report per file is enough to name it. The
# files go in batches, not a process each: the check takes seconds, not tens.
status=0
report=$(git ls-files -z -- '*.cc' '*.h' '*.c' |
  xargs -0 -r "$formatter" --style=file --dry-run --Werror --ferror-limit=1 2>&1) || status=$?
files=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<< "$report" | sort -u)
if [ -n "$files" ]; then
  echo "check_format: not formatted as .clang-format says:" >&2
  sed 's/^/  /' <<< "$files" >&2
  echo "check_format: format the lines you changed with ./dev format [COMMIT]" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  # Not a difference: the formatter itself failed (say, on .clang-format).
  echo "$report" >&2
  echo "check_format: $formatter failed" >&2
  exit 1
fi
