#!/usr/bin/env bash
# Builds the libFuzzer targets and gives each SECONDS of fuzzing, seeded with every
# committed file of the kind it reads, after replaying the inputs it once broke on.
#
# An input that crashes a target, hangs it or leaks is written to tests/fuzz/<target>/,
# where the tests replay it (fuzz.<target>.<file>) once it is committed, and the script
# fails naming the file. Fix the reader, then commit the file with the fix.
set -euo pipefail
export LC_ALL=C
shopt -s nullglob
cd "$(dirname "$0")/.."
budget=${1:-20}
git rev-parse --is-inside-work-tree >/dev/null || { echo "fuzz.sh seeds from the committed files: run it in a checkout"; exit 1; }
[ -f build-fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
# Only the fuzz targets: the rest of the fuzz build is not run here.
targets=()
for source in tools/fuzz/*.cpp; do targets+=("fuzz-$(basename "$source" .cpp)"); done
cmake --build build-fuzz --target "${targets[@]}"
logs=build-fuzz/fuzz-logs
mkdir -p "$logs"

# Copies the committed files matching the patterns (a * runs across folders too) into
# the corpus folder, each under its path, so that files of one name in two folders
# are both kept.
seed() {
    local corpus=$1 file
    shift
    while IFS= read -r -d '' file; do
        cp "$file" "$corpus/${file//\//_}"
    done < <(git ls-files -z -- "$@")
}

failed=0
for target in build-fuzz/fuzz-*; do
    [ -x "$target" ] && [ -f "$target" ] || continue
    name=${target#build-fuzz/fuzz-}
    findings=tests/fuzz/$name
    mkdir -p "$findings"
    saved=("$findings"/*)
    if [ ${#saved[@]} -gt 0 ] && ! "$target" "${saved[@]}" >"$logs/$name-saved.log" 2>&1; then
        echo "fuzz-$name: a saved input in $findings fails again (see $logs/$name-saved.log):"
        grep -E "^Running: |ERROR|SUMMARY" "$logs/$name-saved.log" | tail -n 5
        failed=1
        continue
    fi

    corpus=$(mktemp -d)
    case $name in
        room) seed "$corpus" 'content/rooms/*.toml' 'tests/fixtures/rooms/*.toml' ;;
        sprite) seed "$corpus" 'content/sprites/*.toml' 'tests/fixtures/sprites/*.toml' ;;
        score) seed "$corpus" '*.score' ;;
        recording) seed "$corpus" '*.keys' ;;
        slot) seed "$corpus" '*.sav' ;;
        settings) seed "$corpus" '*.dat' ;;
        progress) seed "$corpus" '*.ini' ;;
        *) echo "fuzz-$name: no seeds are named for this target in tools/fuzz.sh" && exit 1 ;;
    esac
    seeds=$(find "$corpus" -type f | wc -l)

    before=$(ls -A "$findings")
    status=0
    "$target" -max_total_time="$budget" -max_len=16384 -timeout=10 \
        -artifact_prefix="$findings/" "$corpus" >"$logs/$name.log" 2>&1 || status=$?
    rm -rf "$corpus"
    found=$(comm -13 <(echo "$before") <(ls -A "$findings") | sed "s#^#$findings/#")
    if [ $status -ne 0 ] || [ -n "$found" ]; then
        failed=1
        echo "fuzz-$name: FAILED (exit $status; the fuzzer's output is in $logs/$name.log)"
        grep -E "ERROR|SUMMARY|Test unit written" "$logs/$name.log" | head -n 5
        for f in $found; do
            echo "  the input is kept in $f ($(stat -c %s "$f") bytes):"
            head -c 2048 "$f" | base64 | sed 's/^/    /'
        done
        continue
    fi
    echo "fuzz-$name: ${budget}s from $seeds seeds: $(grep -E 'DONE' "$logs/$name.log" | tail -n 1 | sed -E 's/^#[0-9]+[[:space:]]+DONE[[:space:]]+//')"
done
exit $failed
