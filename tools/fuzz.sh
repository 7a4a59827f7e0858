#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs them side by side for a bounded
# time, starting from the seeds in tests/fuzz/seeds/<target>/. Fails on a crash, a sanitizer
# finding, an input that runs longer than 10 s, or one that takes more than 2 GB.
#   tools/fuzz.sh [target...]      targets: bitmap signal_file spectrum_text number jcamp settings
#                                  open_set_cache (default all)
#   CELVANE_FUZZ_SECONDS=600       time per target (default 60)
#   CELVANE_BUILD_JOBS=6           parallel jobs of the build (default: every core)
# The inputs found along the way are kept in build-fuzz/corpus/<target>/ for the next run; a
# failing input is written to build-fuzz/findings/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${CELVANE_FUZZ_SECONDS:-60}
targets=("$@")
((${#targets[@]})) || targets=(bitmap signal_file spectrum_text number jcamp settings open_set_cache)

# clang and its fuzzer runtime are needed only here, so the fuzz script installs them itself.
installed=$(dpkg-query -W -f='${Status}\n' clang libclang-rt-14-dev 2>/dev/null | grep -c 'install ok installed' || true)
if [ "$installed" -ne 2 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

build="$top/build-fuzz"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCELVANE_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "${CELVANE_BUILD_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings"
# One target: its own corpus folder and log; the exit status is libFuzzer's.
fuzz_one() {
  local t=$1 corpus="$build/corpus/$1"
  mkdir -p "$corpus"
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
    "$corpus" "$top/tests/fuzz/seeds/$t" >"$build/fuzz_$t.log" 2>&1
}

# The targets run side by side, each on one core.
echo "Fuzzing ${targets[*]} for ${seconds} s each"
declare -A pids
for t in "${targets[@]}"; do
  fuzz_one "$t" &
  pids[$t]=$!
done
status=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    echo "fuzz_$t: clean"
  else
    echo "fuzz_$t failed: see $build/fuzz_$t.log and $build/findings/"
    tail -n 40 "$build/fuzz_$t.log"
    status=1
  fi
  grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$build/fuzz_$t.log" || true
done
exit "$status"
