#!/usr/bin/env bash
# Set-up, build, run and test in one place (the README's commands call it).
#   tools/lumden.sh run       install what is missing, build, start the program
#   tools/lumden.sh test      install what is missing, build, run every test
#   tools/lumden.sh clang     as test, built with clang in build-clang
#   tools/lumden.sh sanitize  build with AddressSanitizer and UBSan in build-asan and run every test
#   tools/lumden.sh fuzz      build the libFuzzer targets with clang in build-fuzz and run each for a while
#   tools/lumden.sh deps      only install the Debian packages
# test, clang, sanitize and fuzz build with warnings as errors, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${LUMDEN_JOBS:-$(nproc)}  # parallel compile and test jobs

PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libsqlite3-dev sqlite3 liblz4-dev libxxhash-dev
          libgtest-dev libgmock-dev libbenchmark-dev wordnet-base locales clang libclang-rt-14-dev swi-prolog-nox
          libcmark-gfm-dev libcmark-gfm-extensions-dev)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# A locale with a decimal comma, so the tests that prove the text services
# ignore the process locale have one to switch to (without it they would be skipped).
decimal_comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || { echo "cannot make the de_DE.UTF-8 locale the tests need" >&2; exit 1; }
}

configure() {  # configure DIR [cmake options...]
  local dir=$1; shift
  # A directory configured with another generator (or copied from elsewhere)
  # makes cmake refuse to configure: start it afresh.
  if [ -f "$dir/CMakeCache.txt" ]; then
    local gen home
    gen=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")
    home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$dir/CMakeCache.txt")
    if [ "$gen" != "Ninja" ] || { [ "$home" != "$PWD" ] && [ "$home" != "$(pwd -P)" ]; }; then
      echo "$dir was configured with \"$gen\" for ${home:-another source}: configuring it afresh" >&2
      rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
  fi
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

build() {  # build DIR [cmake options...]
  configure "$@"
  cmake --build "$1" --parallel "$JOBS"
}

runtests() {  # runtests DIR
  (cd "$1" && ctest --output-on-failure --parallel "$JOBS" --timeout 300)
}

# Each fuzz target for FUZZ_SECONDS (20 by default) from its seed corpus;
# new inputs go to a scratch corpus, so the seeds in the tree stay as they are.
runfuzz() {  # runfuzz DIR
  local dir=$1 seconds=${FUZZ_SECONDS:-20} target name
  for target in "$dir"/bin/fuzz_*; do
    name=${target##*/fuzz_}
    echo "fuzzing $name for ${seconds}s" >&2
    rm -rf "$dir/corpus/$name"
    mkdir -p "$dir/corpus/$name" "$dir/artifacts/$name"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name/" \
      "$dir/corpus/$name" "tests/fuzz/corpus/$name" 2>"$dir/artifacts/$name/log" \
      || { tail -n 60 "$dir/artifacts/$name/log" >&2; return 1; }
    grep -E '^stat::number_of_executed_units' "$dir/artifacts/$name/log" >&2 || true
  done
}

case "${1:-}" in
  deps) deps ;;
  run)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "lumden needs a display and none is set (DISPLAY, WAYLAND_DISPLAY): run it on a desktop, or under a virtual X server with xvfb-run -a $0 run (Debian's xvfb)" >&2
      exit 1
    fi
    deps
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMDEN_WERROR=OFF
    cd build/bin && exec ./lumden
    ;;
  test)
    deps
    decimal_comma_locale
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMDEN_WERROR=ON
    runtests build
    ;;
  clang)
    deps
    decimal_comma_locale
    # Release (no debug information) builds fastest, and tries the
    # optimisation level the gcc build does not.
    build build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DLUMDEN_WERROR=ON
    runtests build-clang
    ;;
  sanitize)
    deps
    decimal_comma_locale
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMDEN_SANITIZE=ON -DLUMDEN_BENCH=OFF -DLUMDEN_WERROR=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS=suppressions="$PWD/tools/lsan.supp" runtests build-asan
    ;;
  fuzz)
    deps
    configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DLUMDEN_FUZZ=ON \
      -DLUMDEN_TESTS=OFF -DLUMDEN_BENCH=OFF -DLUMDEN_WERROR=ON
    cmake --build build-fuzz --parallel "$JOBS" --target fuzz_targets
    runfuzz build-fuzz
    ;;
  *) echo "usage: $0 run|test|clang|sanitize|fuzz|deps" >&2; exit 2 ;;
esac
