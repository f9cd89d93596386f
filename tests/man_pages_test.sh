#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The man pages render without a warning, by groff (-ww) and by mandoc (-Tlint), whichever the
# distribution has (both when it has both), and what they show has no seams: no request shown
# as text, no "..", no sentence run into the next, no line beyond 80 columns.
#   man_pages_test.sh PAGE...
set -u
failed=0
renderers=0

# Checks the text of a page as a reader sees it, at 80 columns.
check_text() {
    local name=$1 text=$2 found
    found=$(grep -nE '(^|[[:space:]])\.(B|I|BR|RB|IR|RI|BI|IB|TP|PP|IP|SH|SS|nf|fi|br)([[:space:]]|$)' \
        <<<"$text")
    [[ -n $found ]] && { echo "FAIL: $name: a request shown as text: $found"; failed=1; }
    found=$(grep -nE '[^.]\.\.([^.]|$)' <<<"$text")
    [[ -n $found ]] && { echo "FAIL: $name: two full stops: $found"; failed=1; }
    found=$(grep -nE '[a-z][.;:][A-Z][a-z]' <<<"$text")
    [[ -n $found ]] && { echo "FAIL: $name: a sentence run into the next: $found"; failed=1; }
    found=$(awk 'length($0) > 80 { print NR ": " $0 }' <<<"$text")
    [[ -n $found ]] && { echo "FAIL: $name: wider than 80 columns: $found"; failed=1; }
}

for page in "$@"; do
    name=$(basename "$page")
    if command -v groff >/dev/null; then
        renderers=$((renderers | 1))
        warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
        [[ -n $warnings ]] && { echo "FAIL: $name: groff: $warnings"; failed=1; }
        check_text "$name (groff)" "$(LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)"
    fi
    if command -v mandoc >/dev/null; then
        renderers=$((renderers | 2))
        warnings=$(mandoc -Tlint -Wwarning "$page" 2>&1)
        [[ -n $warnings ]] && { echo "FAIL: $name: mandoc: $warnings"; failed=1; }
        check_text "$name (mandoc)" "$(mandoc -Tascii -Owidth=80 "$page" | sed 's/.\x08//g')"
    fi
done
if [[ $renderers -eq 0 ]]; then
    echo "no groff and no mandoc: the pages are not checked"
    exit 77
fi

# The pages are found by what a user asks man -k and apropos, and their NAME lines show whole
# at 80 columns (man-db's index, where it is installed).
if command -v mandb >/dev/null && command -v apropos >/dev/null; then
    index=$(mktemp -d)
    mkdir "$index/man1"
    cp "$@" "$index/man1/"
    mandb -q -c "$index" >/dev/null 2>&1
    found() {
        local expected=$1
        shift
        local lines
        lines=$(COLUMNS=80 "$@" 2>&1 | sed 's/ (1) .*//' | sort | tr '\n' ' ')
        [[ $lines == "$expected" ]] || { echo "FAIL: $*: found '$lines', not '$expected'"; failed=1; }
    }
    found "castview pacsat-logmaker sessview washview " man -M "$index" -k satellite
    found "castview sessview washview " man -M "$index" -k ground station
    found "washview " apropos -M "$index" upset
    cut=$(COLUMNS=80 man -M "$index" -k PACSAT | grep -F '...')
    [[ -n $cut ]] && { echo "FAIL: a NAME line cut short by man -k: $cut"; failed=1; }
    rm -rf "$index"
fi
[[ $failed -eq 0 ]] && echo "$# pages render clean"
exit $failed
