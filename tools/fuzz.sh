#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while on corpora made from the bundled
# scenario and the test fixtures. Leaks are checked, with the system libraries' own suppressed
# (tools/lsan.supp). FUZZ_SECONDS sets the time per target (default 60, 15 on fewer than four
# cores, so that the whole check stays short on a small machine). The corpora take the bundled
# scenario from the release build when it is there, which saves building the generator again.
set -euo pipefail
cd "$(dirname "$0")/.."
default_seconds=60
[ "$(nproc)" -lt 4 ] && default_seconds=15
seconds=${FUZZ_SECONDS:-$default_seconds}
F=build-fuzz
cmake --preset fuzz >/dev/null
targets=$(cd fuzz && ls *.cpp | sed 's/\.cpp$//; s/^/fuzz_/')
if [ -f build/data/a_default/.stamp ]; then
  ninja -C "$F" $targets
  D=build/data/a_default
else
  ninja -C "$F" scenario $targets
  D=$F/data/a_default
fi

corpus() { rm -rf "$F/corpus/$1"; mkdir -p "$F/corpus/$1"; echo "$F/corpus/$1"; }
c=$(corpus image_decode); cp $D/icon/*.png $D/flag/*.bmp $D/face/*.png "$c"/ 2>/dev/null || true
c=$(corpus image_mycg); cp $D/icon/*.png "$c"/
c=$(corpus image_bmp); cp $D/flag/*.bmp "$c"/
c=$(corpus atlas_table); cp $D/image/imagedata*.dat "$c"/
c=$(corpus atlas_load)
(printf '\077\077'; cat $D/image/imagedata.dat) > "$c/main"
(printf '\037\037'; cat $D/image/imagedata2.dat) > "$c/bloom"
c=$(corpus save_reader)
# A save of the bundled game watched for a while, plain: every section and the turn order filled.
cp fuzz/save_reader.seed "$c/bundled"
printf '\001\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000----------\000----------\000----------\000----------\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000' > "$c/empty"
c=$(corpus audio_files)
for f in $D/../a_system/*.mid $D/bgm/*.mid $D/sound/*.wav; do
  [ -f "$f" ] || continue
  case "$f" in *.mid) printf '\001' ;; *) printf '\000' ;; esac > "$c/$(basename "$f")"
  cat "$f" >> "$c/$(basename "$f")"
done
c=$(corpus script_loader)
i=0
for f in $(find scenarios tests/data -name '*.dat' -path '*script*' 2>/dev/null); do
  cp "$f" "$c/seed$i.dat"; i=$((i + 1))
done
c=$(corpus event_runner); i=0
for f in $(find scenarios -name '*.dat' -path '*script*'); do (printf '\000'; cat "$f") > "$c/seed$i.dat"; i=$((i + 1)); done
c=$(corpus message_layout)
printf 'Hello#World@Two$Three\000u_aldric' > "$c/pages"; cp scenarios/a_default/script/50_events.dat "$c/events"
c=$(corpus board_text)
printf '\042\001Fall back$now\nto the hill' > "$c/lines"; (printf '\010\000'; cat scenarios/a_default/script/50_events.dat) > "$c/events"
# The world-turn target reads any bytes as choices: a few fixed pseudo-random seeds of some length.
c=$(corpus world_turn)
for n in 1 2 3 4; do
  LC_ALL=C awk -v n=$n 'BEGIN { srand(n); for (i = 0; i < 1024 * n; i++) printf "%c", int(rand() * 256) }' > "$c/seed$n"
done

# The event-commands target reads any bytes as calls and their arguments: seeds long enough for
# a full event of calls.
c=$(corpus event_commands)
for n in 1 2 3 4; do
  LC_ALL=C awk -v n=$n 'BEGIN { srand(n + 10); for (i = 0; i < 512 * n; i++) printf "%c", int(rand() * 256) }' > "$c/seed$n"
done

# PNG rows: any bytes make a picture (size, layout, rows, chunking); a few fixed pseudo-random seeds.
c=$(corpus png_rows)
for n in 1 2 3; do
  LC_ALL=C awk -v n=$n 'BEGIN { srand(n + 40); for (i = 0; i < 300 * n; i++) printf "%c", int(rand() * 256) }' > "$c/seed$n"
done

# Battle maps: the bundled ones and a map cut short.
c=$(corpus battle_map); cp $D/stage/*.map "$c"/ 2>/dev/null || true
printf '\002\002\000a\376\001t\377\026@\377' > "$c/short"

# Dungeon floors: any bytes make a definition; a few fixed pseudo-random seeds.
c=$(corpus dungeon_floor)
for n in 1 2 3; do
  LC_ALL=C awk -v n=$n 'BEGIN { srand(n + 20); for (i = 0; i < 200 * n; i++) printf "%c", int(rand() * 256) }' > "$c/seed$n"
done

# The troop windows' target reads any bytes as a world and window actions: a few fixed
# pseudo-random seeds, long enough for a world of persons and a run of actions.
c=$(corpus troop_windows)
for n in 1 2 3 4; do
  LC_ALL=C awk -v n=$n 'BEGIN { srand(n + 30); for (i = 0; i < 1024 * n; i++) printf "%c", int(rand() * 256) }' > "$c/seed$n"
done

run() {
  local t=$1
  local extra=()
  [ -f "fuzz/$t.dict" ] && extra+=("-dict=fuzz/$t.dict")
  if ! "$F/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=10 \
      "${extra[@]}" "$F/corpus/$t" >"$F/fuzz_$t.log" 2>&1; then
    echo "fuzz_$t found a fault:"; tail -n 60 "$F/fuzz_$t.log"; return 1
  fi
  echo "fuzz_$t: $(grep -o 'Done [0-9]* runs' "$F/fuzz_$t.log" | tail -n 1)"
}
export -f run
export F seconds
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
ls fuzz/*.cpp | xargs -n1 basename | sed 's/\.cpp$//' | xargs -P "$(nproc)" -I{} bash -c 'run {}'
