#!/usr/bin/env bash
# Builds the benchmarks in a Release build (build-bench/) and runs them, each with the reference
# it is measured against and the ratio in the same run. OpenCV, the locate pipeline's reference,
# is installed here rather than by the set-up, as only this benchmark links it.
#   tools/bench.sh                  every benchmark program
#   tools/bench.sh imaging ...      only the named ones (imaging, identification, database, ...)
# Extra options for the programs go in $BENCH_ARGS (say --benchmark_filter=/10000/).
# The million-spectra identification runs only with CELVANE_BENCH_MILLION=1 (about 25 GB once).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" >/dev/null

if ! dpkg-query -W -f='${Status}' libopencv-dev 2>/dev/null | grep -q 'install ok installed'; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libopencv-dev
fi

cmake -S "$top" -B "$top/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build-bench" --parallel "$(nproc)"

programs=("$@")
((${#programs[@]})) || programs=(imaging identification database)
cd "$top"
for p in "${programs[@]}"; do
  echo "== ${p}_bench"
  # shellcheck disable=SC2086
  "$top/build-bench/bench/${p}_bench" ${BENCH_ARGS:-}
done
