#!/usr/bin/env bash
# The manual page of codeconvert-cli renders without a warning on a UTF-8
# terminal and on a plain ASCII one, has the sections an administrator looks
# for, names the program's version, and names every option that --help
# lists, unbroken and in ASCII hyphens, so that it can be copied from the
# page; and --help and the page agree option by option (names, arguments,
# defaults).
#   man_page_test.sh PAGE CODECONVERT_CLI
set -euo pipefail
page=$1 cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "man_page_test: $*" >&2
  status=1
}

for locale in C.UTF-8 C; do
  LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" >"$work/$locale.txt" 2>"$work/$locale.err" ||
    fail "man -l failed under LC_ALL=$locale"
  if [[ -s $work/$locale.err ]]; then
    fail "warnings under LC_ALL=$locale:"
    cat "$work/$locale.err" >&2
  fi
done
rendered=$work/C.UTF-8.txt

for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' ENVIRONMENT FILES EXAMPLES; do
  grep -qx "$section" "$rendered" || fail "no section $section"
done

# The footer names the version the page was written for: this one.
version=$("$cli" --version)
version=${version#codeconvert-cli }
version=${version%%+*}
grep -q "^\.TH .* \"codeconvert $version\" " "$page" || fail "the page's .TH does not name codeconvert $version"

"$cli" --help >"$work/help.txt"
options=$(grep -oE -- '--[a-z][a-z-]*[a-z]' "$work/help.txt" | sort -u)
[[ -n $options ]] || fail "--help lists no option"
for option in $options; do
  grep -qE -- "(^|[^-a-z])$option([^-a-z]|$)" "$rendered" || fail "the page does not name $option"
done

# The options --help lists and those of the page's OPTIONS section, one line
# each: "--name ARG", then "=default" where one is given in parentheses
# ("(default: X)") in --help, or as "default X", "default: X" or "default is
# X" on the page.
help_options() {
  awk '
    function flush() { if (key != "") { print key (dflt != "" ? " =" dflt : "") } key = ""; dflt = "" }
    /^  --[a-z]/ {
      flush()
      match($0, /^  --[a-z-]+( [A-Z][A-Z.]*)?/)
      key = substr($0, 3, RLENGTH - 2)
      text = $0
    }
    /^           *[^ ]/ && key != "" { text = text " " $0 }
    { if (key != "" && dflt == "" && match(text, /\(default: [^)]*\)/)) dflt = substr(text, RSTART + 10, RLENGTH - 11) }
    /^$/ || /^[A-Z]/ { flush() }
    END { flush() }
  ' "$1" | tr 'A-Z' 'a-z' | sort
}
page_options() {
  # The tags from the page's source, in order.
  awk '
    /^\.SH OPTIONS/ { on = 1; next }
    /^\.SH / { on = 0 }
    on && tp { tp = 0; line = $0
      gsub(/\\-/, "-", line); gsub(/"/, "", line)
      sub(/^\.B[IR]? /, "", line); gsub(/ +/, " ", line); sub(/ ?, -h$/, "", line); sub(/ +$/, "", line)
      print line }
    on && /^\.TP/ { tp = 1 }
  ' "$1" >"$work/tags.txt"
  # Each tag'"'"'s paragraph in the rendered page, blanks squeezed, for its default.
  awk -v tagfile="$work/tags.txt" '
    BEGIN { while ((getline t < tagfile) > 0) tags[++n] = t }
    /^OPTIONS$/ { on = 1; next }
    /^[A-Z]/ && on { on = 0 }
    !on { next }
    {
      if (i < n) {
        t = tags[i + 1]; head = "       " t
        if (index($0, head) == 1) { rest = substr($0, length(head) + 1); if (rest == "" || rest ~ /^ /) { i++; text[i] = "" } }
      }
      if (i > 0) text[i] = text[i] " " $0
    }
    END {
      for (k = 1; k <= n; k++) {
        s = text[k]; gsub(/ +/, " ", s); d = ""
        if (match(s, /default(:| is)? [^ ]+/)) { d = substr(s, RSTART, RLENGTH); sub(/^default(:| is)? /, "", d); sub(/[).,;]+$/, "", d) }
        print tags[k] (d != "" ? " =" d : "")
      }
    }
  ' "$2" | tr 'A-Z' 'a-z' | sort
}

# Option by option, --help and the page agree: the same options, each with
# the same argument and the same default. The page is the reference; --help
# is its summary.
help_options "$work/help.txt" >"$work/help-options.txt"
page_options "$page" "$rendered" >"$work/page-options.txt"
if ! diff -u "$work/help-options.txt" "$work/page-options.txt" >"$work/options.diff"; then
  fail "--help (-) and the manual page (+) disagree on these options:"
  cat "$work/options.diff" >&2
fi
exit "$status"
