#!/bin/sh
# Kills a saving program at every system call on the store's own files (every fsync, every
# rename, every open, read, write, link and unlink) (strace fault injection), during normal saves and during recovery from
# a corrupt or a missing store file, and checks that the next start reads every value the
# program had reported saved, both keys of every operation together.
#   kill_sweep.sh SAVER WORK_FOLDER [FILE...]
# FILEs are the saver's own files in the save folder (kept rides), whose calls are killed too.
saver="$1"
work="$2"
shift 2
files="$*"
command -v strace >/dev/null 2>&1 || { echo "strace is not installed: no kills placed"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
folder="$work/save"
placed=0
losses=0

prepare() {
  rm -rf "$folder"
  "$saver" save "$folder" 3 >/dev/null || { echo "cannot prepare $1"; exit 1; }
  case "$1" in
    normal) floor=3 ;;
    corrupt) echo garbage > "$folder/progress.store"; floor=2 ;;
    truncated) head -c 20 "$folder/progress.store.bak" > "$folder/progress.store"; floor=2 ;;
    missing) rm "$folder/progress.store"; floor=2 ;;
  esac
}

trace() {
  own=""
  for f in $files; do own="$own -P $folder/$f -P $folder/$f.tmp"; done
  # shellcheck disable=SC2086 # one word a path: the folder has no blanks
  strace -f -P "$folder" -P "$folder/progress.store" -P "$folder/progress.store.tmp" \
    -P "$folder/progress.store.bak" -P "$folder/progress.store.corrupt" $own "$@"
}

for scenario in normal corrupt truncated missing; do
  # Every kind of call the run makes on those files; strace counts each kind apart, so the
  # n-th kill of a kind lands on its n-th call.
  prepare "$scenario"
  trace -o "$work/calls" "$saver" save "$folder" 3 > /dev/null 2>&1
  kinds=$(sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' "$work/calls" | sort -u | tr '\n' ' ')
  for calls in $kinds; do
    k=1
    while :; do
      prepare "$scenario"
      trace -o /dev/null -e inject="$calls:signal=SIGKILL:when=$k" \
        "$saver" save "$folder" 3 > "$work/out" 2> "$work/err"
      status=$?
      reported=$(sed -n 's/^saved //p' "$work/out" | tail -n 1)
      [ -n "$reported" ] || reported=$floor
      read_back=$("$saver" check "$folder" 2>> "$work/err")
      check_status=$?
      value=${read_back%% *}
      if [ "$check_status" -ne 0 ] || [ -z "$value" ] || [ "$value" -lt "$reported" ]; then
        echo "LOSS: $scenario, kill at $calls #$k: reported $reported, read back '$read_back'"
        cat "$work/err"
        losses=$((losses + 1))
      fi
      # A second start after the recovery reads the same.
      again=$("$saver" check "$folder" 2>/dev/null)
      if [ "$again" != "$read_back" ]; then
        echo "UNSTABLE: $scenario, kill at $calls #$k: '$read_back' then '$again'"
        losses=$((losses + 1))
      fi
      # Without a kill the run goes to its end: every such call has had its kill.
      [ "$status" -eq 137 ] || break
      placed=$((placed + 1))
      k=$((k + 1))
      [ "$k" -le 500 ] || { echo "more than 500 calls: the sweep is unbounded"; exit 1; }
    done
    echo "$scenario, $calls: $((k - 1)) kills"
  done
done
rm -rf "$work"
echo "kills placed: $placed, losses: $losses of $placed"
[ "$losses" -eq 0 ] && [ "$placed" -gt 0 ]
