#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion of the three programs, as bash asks for it: each case is the command
# line up to the cursor and the words offered.
#   completion_test.sh COMPLETION_FILE
set -u
source "$1"
failed=0
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -r -a COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _pacsat_logtools
    echo "${COMPREPLY[*]}"
}
expect() {
    local got
    got=$(COMP_WORDBREAKS=$3 complete_line "$1")
    if [[ $got != "$2" ]]; then
        echo "FAIL: '$1' (breaks '$3'): got '$got', want '$2'"
        failed=1
    fi
}
breaks=$' \t\n"'"'"'><=;|&(:'
plain=$' \t\n'
expect "castview --vi" "--view=" "$breaks"
expect "castview --view=d" "directories" "$breaks"
expect "castview --view=d" "--view=directories" "$plain"
expect "washview --vi" "" "$breaks"
expect "sessview --se" "--server" "$breaks"
expect "sessview --ty" "--type=" "$breaks"
expect "sessview --type=dl" "dl-done" "$breaks"
expect "sessview --type=login,ul" "login,ul-done" "$breaks"
expect "sessview --type=login,ul" "--type=login,ul-done" "$plain"
expect "sessview --j" "--json" "$breaks"
expect "castview --la" "--label=" "$breaks"
expect "washview --summary=d" "day day,total" "$breaks"
if [[ $failed -eq 0 ]]; then
    echo "12 passed, 0 failed"
fi
exit $failed
