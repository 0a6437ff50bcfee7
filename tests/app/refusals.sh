#!/bin/sh
# Bad input is refused with a one-line error and a non-zero exit, and no text of a
# settings file ever reaches the terminal. Usage: refusals.sh PILLION WORK_FOLDER
pillion="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/a-folder"
failures=0

# check NAME EXPECTED_TEXT FORBIDDEN_TEXT COMMAND...: the command must exit non-zero, say
# EXPECTED_TEXT and never FORBIDDEN_TEXT (stdout and stderr together).
check() {
  name="$1" expected="$2" forbidden="$3"
  shift 3
  output=$("$@" 2>&1)
  status=$?
  if [ "$status" -eq 0 ]; then
    echo "FAIL $name: exit status 0"; failures=$((failures + 1)); return
  fi
  case "$output" in
    *"$expected"*) ;;
    *) echo "FAIL $name: no \"$expected\" in: $output" | head -c 2000; echo; failures=$((failures + 1)); return ;;
  esac
  if [ -n "$forbidden" ]; then
    case "$output" in
      *"$forbidden"*) echo "FAIL $name: \"$forbidden\" was printed"; failures=$((failures + 1)); return ;;
    esac
  fi
  echo "ok   $name"
}

printf 'Ads_SDKKey SECRET-KEY = x\n' > "$work/spaced.txt"
printf 'Banner_adUnitId SECRET-KEY\n' > "$work/no-equals.txt"
printf 'SECRET-KEY-AS-NAME = 1\n' > "$work/unknown.txt"
awk 'BEGIN { printf "Banner_adUnitId = "; for (i = 0; i < 3000; i++) printf "SECRET-KEY"; print "" }' > "$work/long.txt"
mkdir -p "$work/unreadable/progress.store"

check "scenario on a folder" "is a folder" "1 passed" "$pillion" scenario "$work/a-folder"
check "ad settings a folder" "it is a folder, not a regular file" "" "$pillion" demo --data-dir "$work/s1" --ads-settings "$work/a-folder"
check "ad settings endless" "it is a character device, not a regular file" "" "$pillion" demo --data-dir "$work/s2" --ads-settings /dev/urandom
check "ad settings missing" "No such file" "" "$pillion" demo --data-dir "$work/s3" --ads-settings "$work/none.txt"
check "settings name with a blank" "line 1" "SECRET" "$pillion" demo --data-dir "$work/s4" --ads-settings "$work/spaced.txt"
check "settings line without =" "line 1" "SECRET" "$pillion" demo --data-dir "$work/s5" --ads-settings "$work/no-equals.txt"
check "settings unknown name" "unknown name" "SECRET" "$pillion" demo --data-dir "$work/s6" --ads-settings "$work/unknown.txt"
check "settings line too long" "too long" "SECRET" "$pillion" demo --data-dir "$work/s7" --ads-settings "$work/long.txt"
check "frames not a number" "--frames" "" "$pillion" play --data-dir "$work/s8" --frames abc
check "frames zero" "--frames" "" "$pillion" play --data-dir "$work/s8" --frames 0
for size in 0x360 640x0 640 640x 640x360x2 x360 -640x360 16385x360; do
  check "window size $size" "--window takes WxH" "" "$pillion" play --data-dir "$work/s8" --window "$size"
done
check "lag not a number" "--lag" "" "$pillion" autoplay --lag 0.3s
check "lag below zero" "--lag" "" "$pillion" autoplay --lag -300
check "lag past two seconds" "--lag" "" "$pillion" autoplay --lag 2001
check "lag outside autoplay" "usage" "" "$pillion" demo --lag 300
check "empty data dir" "--data-dir" "" "$pillion" demo --data-dir ""
check "data dir without value" "--data-dir" "" "$pillion" demo --data-dir
check "unreadable save file" "cannot read the save file $work/unreadable/progress.store" "" \
  "$pillion" demo --data-dir "$work/unreadable"
# A full disk: no file may grow, so nothing can be saved (stdout is a pipe, not a file).
check "autoplay on a full disk" "cannot save" "18 of 18" \
  sh -c "trap '' XFSZ; ulimit -f 0; exec '$pillion' autoplay --data-dir '$work/full'"
check "demo on a full disk" "progress could not be saved" "" \
  sh -c "trap '' XFSZ; ulimit -f 0; exec '$pillion' demo --data-dir '$work/full2'"

# A named pipe, a device or a folder in a file's place: refused at once (a timeout guards a
# hang), naming the file and what it is.
for file in progress.store progress.store.bak; do
  mkdir -p "$work/pipe-$file" && mkfifo "$work/pipe-$file/$file"
  check "save file $file a named pipe" "cannot read the save file $work/pipe-$file/$file: it is a named pipe" "" \
    timeout -k 5 60 "$pillion" demo --data-dir "$work/pipe-$file"
  [ -p "$work/pipe-$file/$file" ] || { echo "FAIL the named pipe $file was replaced"; failures=$((failures + 1)); }
done
mkfifo "$work/settings-pipe"
check "ad settings a named pipe" "ad settings $work/settings-pipe: it is a named pipe" "" \
  timeout -k 5 60 "$pillion" demo --data-dir "$work/s9" --ads-settings "$work/settings-pipe"
awk 'BEGIN { for (i = 0; i < 7000; i++) print "# a comment line to make the file large" }' > "$work/large.txt"
check "ad settings too large" "larger than 64 KiB" "" "$pillion" demo --data-dir "$work/s10" --ads-settings "$work/large.txt"

# Settings values: refused with the file and line, never the value.
printf 'Banner_adUnitId = SECRET-KEY-1\nBanner_adUnitId = SECRET-KEY-2\n' > "$work/repeated.txt"
printf 'Ads_SDKKey =\nMrec_adUnitId =\n' > "$work/empty-id.txt"
printf 'Banner_adUnitId = SECRET\033]0;title\007\n' > "$work/control.txt"
printf 'Banner_adUnitId = SECRET\177\n' > "$work/delete.txt"
awk 'BEGIN { printf "Rewarded_adUnitId = "; for (i = 0; i < 30; i++) printf "SECRET-KEY"; print "" }' > "$work/long-id.txt"
check "settings name repeated" "line 2: Banner_adUnitId is set a second time" "SECRET" \
  "$pillion" demo --data-dir "$work/s11" --ads-settings "$work/repeated.txt"
check "settings ad unit empty" "line 2: Mrec_adUnitId is empty" "" \
  "$pillion" demo --data-dir "$work/s12" --ads-settings "$work/empty-id.txt"
check "settings control character" "line 1: the line holds a control character" "SECRET" \
  "$pillion" demo --data-dir "$work/s13" --ads-settings "$work/control.txt"
check "settings delete character" "line 1: the line holds a control character" "SECRET" \
  "$pillion" demo --data-dir "$work/s14" --ads-settings "$work/delete.txt"
check "settings id too long" "line 1: Rewarded_adUnitId is longer than 256 characters" "SECRET" \
  "$pillion" demo --data-dir "$work/s15" --ads-settings "$work/long-id.txt"
for file in repeated empty-id control delete long-id; do
  "$pillion" demo --data-dir "$work/s16" --ads-settings "$work/$file.txt" > /dev/null 2>&1
  [ $? -eq 1 ] || { echo "FAIL settings $file: exit status not 1"; failures=$((failures + 1)); }
done

# No private temporary folder: the command fails and says so; nothing falls back to a fixed
# folder or to the player's own save folder.
printf 'store int coins 1\nexpect store coins 1\n' > "$work/tiny.scn"
check "scenario without a temporary folder" "cannot make a private temporary folder in $work/no-tmp" "1 passed" \
  env TMPDIR="$work/no-tmp" "$pillion" scenario "$work/tiny.scn"
check "layout without a temporary folder" "cannot make a private temporary folder" "" \
  env TMPDIR="$work/no-tmp" XDG_DATA_HOME="$work/player" PILLION_DATA_DIR= \
  "$pillion" layout --scene MainMenu --size 844x390
[ ! -e "$work/player" ] || { echo "FAIL layout opened the player's save folder"; failures=$((failures + 1)); }
# A temporary folder where nothing can be made, holding a link planted where the runner once
# fell back to: a read-only file system where this user may mount one, else a folder without
# write permission (root writes there anyway: then the case is left out).
mkdir -p "$work/locked-tmp" "$work/victim"
locked=""
if mount -t tmpfs -o size=1M tmpfs "$work/locked-tmp" 2> /dev/null; then
  ln -s "$work/victim" "$work/locked-tmp/pillion-scenario"
  mount -o remount,ro "$work/locked-tmp" && locked=mount
elif [ "$(id -u)" -ne 0 ]; then
  ln -s "$work/victim" "$work/locked-tmp/pillion-scenario"
  chmod 555 "$work/locked-tmp" && locked=chmod
fi
if [ -n "$locked" ]; then
  check "scenario with a planted temporary link" "cannot make a private temporary folder" "1 passed" \
    env TMPDIR="$work/locked-tmp" "$pillion" scenario "$work/tiny.scn"
  [ -z "$(ls -A "$work/victim")" ] || { echo "FAIL wrote through the planted link"; failures=$((failures + 1)); }
else
  echo "skip scenario with a planted temporary link (no folder can be made unwritable here)"
fi
[ "$locked" = mount ] && umount -l "$work/locked-tmp"
[ "$locked" = chmod ] && chmod 755 "$work/locked-tmp"

# Each subcommand takes only the flags it uses: the others are refused with its usage line
# and exit status 2; the window's flags where there is no window say they need one.
check_exit() {
  want="$1"
  shift
  before=$failures
  check "$@"
  [ "$failures" -ne "$before" ] || [ "$status" -eq "$want" ] ||
    { echo "FAIL $1: exit status $status, not $want"; failures=$((failures + 1)); }
}
for flag in "--scene GamePlay" "--frames 3" "--fps" "--ride" "--frame-by-frame" "--ads-settings $work/none.txt" "--screenshot x.ppm"; do
  # shellcheck disable=SC2086
  check_exit 2 "autoplay $flag" "usage: pillion autoplay" "" "$pillion" autoplay --only career-0 $flag
done
for flag in "--scene GamePlay" "--frames 3" "--fps" "--ride" "--frame-by-frame" "--window 640x360"; do
  # shellcheck disable=SC2086
  check_exit 2 "demo $flag" "${flag%% *} needs a window" "" "$pillion" demo --data-dir "$work/s17" $flag
  # shellcheck disable=SC2086
  check_exit 2 "headless play $flag" "${flag%% *} needs a window" "" \
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= "$pillion" play --data-dir "$work/s17" $flag
done
check_exit 2 "demo --only" "usage: pillion demo" "" "$pillion" demo --only career-0
check_exit 2 "scenario --data-dir" "usage: pillion" "" "$pillion" scenario --data-dir "$work/s19" "$work/tiny.scn"
check_exit 2 "window with an unknown scene" "no scene named Bogus in the build" "" \
  timeout -k 5 60 env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$pillion" play --data-dir "$work/s18" --scene Bogus
check "autoplay reads its data dir" "cannot read the save file $work/unreadable/progress.store" "" \
  "$pillion" autoplay --data-dir "$work/unreadable" --only career-0

# Errors that say what is wrong.
check "scenario on a full disk" "cannot save" "1 passed" \
  sh -c "trap '' XFSZ; ulimit -f 0; exec '$pillion' scenario '$work/tiny.scn'"
case "$output" in
  *"File too large"*) ;;
  *) echo "FAIL the full disk's error is not named: $output"; failures=$((failures + 1)) ;;
esac
ln -s "$work/nowhere" "$work/dangling"
check "save folder a dangling link" "the save folder $work/dangling is a link to $work/nowhere, which does not exist" "File exists" \
  "$pillion" demo --data-dir "$work/dangling"
check_exit 2 "layout size out of range" "W 160 to 16384, H 120 to 16384, DENSITY 0.5 to 8" "" \
  "$pillion" layout --scene MainMenu --size 100x100
check_exit 2 "autoplay empty level name" "--only has an empty level name" "" \
  "$pillion" autoplay --only career-0,,career-1
last=$(sh -c "trap '' XFSZ; ulimit -f 0; exec '$pillion' demo --data-dir '$work/full3'" 2> /dev/null | tail -n 1)
case "$last" in
  *"could not be saved there"*) echo "ok   demo's last line on a full disk" ;;
  *) echo "FAIL demo's last line on a full disk: $last"; failures=$((failures + 1)) ;;
esac

[ -d "$work/unreadable/progress.store" ] || { echo "FAIL the unreadable save file was replaced"; failures=$((failures + 1)); }
rm -rf "$work"
echo "$failures failed"
[ "$failures" -eq 0 ]
