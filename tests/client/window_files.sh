#!/bin/sh
# The window client's own files: a full disk under the shader caches does not crash it; a
# named pipe in a kept program's place neither blocks the start nor is used (the program is
# compiled afresh and kept as a file again); SIGTERM ends the client whatever it is doing.
# Usage: window_files.sh PILLION WORK_FOLDER
pillion="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/cache"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache"
programs="$work/cache/pillion/programs"

# A full disk under the caches (a small file system of its own, filled up; only where this
# user may mount one).
mkdir -p "$work/full"
if mount -t tmpfs -o size=4M tmpfs "$work/full" 2> /dev/null; then
  dd if=/dev/zero of="$work/full/filler" bs=64k 2> /dev/null
  XDG_CACHE_HOME="$work/full" timeout -k 10 120 "$pillion" play --data-dir "$work/save" --frames 3 \
    > /dev/null 2>&1
  status=$?
  umount -l "$work/full"
  [ "$status" -eq 0 ] && echo "ok   a full cache disk" || fail "a full cache disk: exit status $status"
else
  echo "skip a full cache disk (cannot mount a small file system here)"
fi

# A first start keeps its programs.
timeout -k 10 120 "$pillion" play --data-dir "$work/save" --frames 3 > /dev/null 2>&1 || fail "first start"
[ -n "$(ls "$programs" 2> /dev/null)" ] || fail "no program was kept"

# Every kept program a named pipe: the start goes on, says so, and keeps files again.
for file in "$programs"/*; do rm -f "$file" && mkfifo "$file"; done
output=$(timeout -k 10 120 "$pillion" play --data-dir "$work/save" --frames 3 2>&1 > /dev/null)
status=$?
if [ "$status" -ne 0 ]; then
  fail "start with named pipes for programs: exit status $status (124: it hung)"
else
  case "$output" in
    *"is a named pipe, not a regular file"*) echo "ok   named pipes for programs" ;;
    *) fail "no line about the named pipes in: $output" ;;
  esac
fi
for file in "$programs"/*; do [ -f "$file" ] || fail "$file was not kept again as a file"; done

# SIGTERM while the game runs, here with named pipes where its programs were: it ends.
for file in "$programs"/*; do rm -f "$file" && mkfifo "$file"; done
# timeout hands the signal on to the game, and ends it (124, 137) if it has not ended in 60 s.
timeout -k 5 60 "$pillion" play --data-dir "$work/save" > /dev/null 2>&1 &
game=$!
sleep 3
kill -TERM "$game"
wait "$game"
status=$?
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] && echo "ok   SIGTERM ends the client" ||
  fail "SIGTERM did not end the client (exit status $status)"

rm -rf "$work"
echo "$failures failed"
[ "$failures" -eq 0 ]
