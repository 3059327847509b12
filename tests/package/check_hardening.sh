#!/usr/bin/env bash
# The packaged programs carry the hardening Debian's own packages have, read from the ELF files
# themselves rather than from the build flags: position-independent (type DYN with an
# interpreter), relocations read-only after start-up and bound at once (GNU_RELRO and BIND_NOW),
# a stack protector (__stack_chk_fail), fortified libc calls (some __*_chk), and no .comment or
# .note section left by strip.
# Usage: check_hardening.sh SCRATCH HAS-EFFECT
set -uo pipefail
scratch=$1
has_effect=$2
root=$scratch/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

programs=(usr/bin/kestrune-capture)
[ "$has_effect" = 1 ] && programs+=(usr/libexec/kestrune/kestrune usr/libexec/xscreensaver/kestrune
                                    usr/bin/kestrune-wayland)
for program in "${programs[@]}"; do
  file=$root/$program
  [ -f "$file" ] || { fail "the package has no /$program"; continue; }
  header=$(readelf -h "$file")
  grep -qE 'Type: +DYN' <<<"$header" || fail "/$program is not position-independent"
  segments=$(readelf -lW "$file")
  grep -q 'INTERP' <<<"$segments" || fail "/$program has no interpreter: not a program"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "/$program has no read-only relocations (relro)"
  dynamic=$(readelf -dW "$file")
  grep -qE 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" ||
    fail "/$program binds its symbols lazily (no -z now)"
  symbols=$(readelf --dyn-syms -W "$file")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "/$program has no stack protector"
  # Counted rather than grep -q, which would end the pipe early and fail it under pipefail.
  fortified=$(grep -v '__stack_chk_fail' <<<"$symbols" | grep -cE ' __[a-z_]+_chk(@|$)')
  [ "$fortified" -gt 0 ] || fail "/$program calls no fortified libc function"
  sections=$(readelf -SW "$file")
  grep -qE '\] \.comment ' <<<"$sections" && fail "/$program keeps its .comment section"
  grep -qE '\] \.note ' <<<"$sections" && fail "/$program keeps a .note section"
done
[ "$failures" -eq 0 ] && echo "${#programs[@]} programs hardened and stripped"
[ "$failures" -eq 0 ]
