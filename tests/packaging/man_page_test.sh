#!/usr/bin/env bash
# The manual page of codeconvert-cli renders without a warning on a UTF-8
# terminal and on a plain ASCII one, has the sections an administrator looks
# for, names the program's version, and names every option that --help
# lists, unbroken and in ASCII hyphens, so that it can be copied from the
# page.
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
exit "$status"
