#!/bin/sh
# `pillion watch` replays kept rides and the built-in rider's recordings: headless it names
# the level, the time and whether the ride completed (exit 0); a file that is no ride, a
# damaged ride or one of another riding model is refused with a clear message (exit 1);
# with WINDOW given, the same ride plays in an offscreen window and its frame is written.
#   watch.sh PILLION RIDES_FOLDER WORK_FOLDER [WINDOW]
pillion="$1"
rides="$2"
work="$3"
window="${4:-}"
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for ride in stunt-3 race-0; do
  mode=${ride%-*}
  level=${ride#*-}
  out=$("$pillion" watch --headless "$rides/$ride.scn" 2>"$work/err")
  status=$?
  case "$out" in
    "$mode level $level: complete in "*" s") [ "$status" -eq 0 ] || fail "$ride: exit $status" ;;
    *) fail "$ride: '$out' $(cat "$work/err")" ;;
  esac
done

# refused: what | file content maker | message part
refuse() {
  what="$1"
  expected="$2"
  out=$("$pillion" watch --headless "$work/$what.scn" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "$what: exit $status, not 1"
  case "$out" in
    *"$expected"*) ;;
    *) fail "$what: '$out' does not say '$expected'" ;;
  esac
}
printf '\001\002garbage\n' > "$work/garbage.scn"
refuse garbage "is no ride of this game"
sed 's|^frame \([0-9]*\)$|frame \1\npointer down /Canvas/NoSuchControl|' "$rides/stunt-3.scn" > "$work/damaged.scn"
refuse damaged "no longer replays"
{ echo "# riding-model 999"; echo "# mode stunt"; cat "$rides/stunt-3.scn"; } > "$work/other.scn"
refuse other "riding model 999"
refuse missing "there is no file"
{ grep -v '^frame\|^expect\|^press' "$rides/stunt-3.scn"; echo "frame 99999999999"; } > "$work/endless.scn"
refuse endless "longer than any level lasts"

"$pillion" watch --headless 2>/dev/null
[ $? -eq 2 ] || fail "watch with no file: not exit 2"
"$pillion" watch --headless --speed 3 "$rides/stunt-3.scn" 2>/dev/null
[ $? -eq 2 ] || fail "watch with an unknown flag: not exit 2"

if [ -n "$window" ]; then
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true \
    "$pillion" watch --frames 60 --screenshot "$work/watch.ppm" "$rides/stunt-3.scn" \
    >/dev/null 2>"$work/err" || fail "watch in a window: $(cat "$work/err")"
  [ -s "$work/watch.ppm" ] || fail "watch in a window wrote no frame"
fi

rm -rf "$work"
[ "$failures" -eq 0 ] && echo "watch: every check passed"
[ "$failures" -eq 0 ]
