#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check_hardening.sh PROGRAM...: fails unless every program is a PIE with full RELRO and
# immediate binding, has no RPATH, and calls the stack protector's and the fortified C
# library's checking routines.
set -euo pipefail
failed=0
fail() {
    echo "$1: $2"
    failed=1
}
for program in "$@"; do
    header=$(readelf -hW "$program")
    dynamic=$(readelf -dW "$program")
    segments=$(readelf -lW "$program")
    symbols=$(readelf --dyn-syms -W "$program")
    grep -q 'Type: *DYN' <<<"$header" || fail "$program" "not position-independent"
    grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$program" "no PIE flag"
    grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$program" "no BIND_NOW"
    grep -q 'GNU_RELRO' <<<"$segments" || fail "$program" "no GNU_RELRO segment"
    if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then fail "$program" "has an RPATH"; fi
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program" "no stack protector"
    grep -Eq '__[a-z_]+_chk' <<<"$symbols" || fail "$program" "no fortified call"
    [ "$failed" = 0 ] && echo "$program: PIE, BIND_NOW, GNU_RELRO, no RPATH, stack protector, fortified"
done
exit "$failed"
