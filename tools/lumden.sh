#!/usr/bin/env bash
# Set-up, build, run and test in one place (the README's commands call it).
#   tools/lumden.sh run       install what is missing, build, start the program
#   tools/lumden.sh test      install what is missing, build, run every test
#   tools/lumden.sh sanitize  build with AddressSanitizer and UBSan in build-asan and run every test
#   tools/lumden.sh deps      only install the Debian packages
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libsqlite3-dev sqlite3
          libgtest-dev libgmock-dev libbenchmark-dev wordnet-base swi-prolog-nox)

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

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

runtests() {  # runtests DIR
  (cd "$1" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)
}

case "${1:-}" in
  deps) deps ;;
  run)
    deps
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cd build/bin && exec ./lumden
    ;;
  test)
    deps
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    runtests build
    ;;
  sanitize)
    deps
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DLUMDEN_SANITIZE=ON -DLUMDEN_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      LSAN_OPTIONS=suppressions="$PWD/tools/lsan.supp" runtests build-asan
    ;;
  *) echo "usage: $0 run|test|sanitize|deps" >&2; exit 2 ;;
esac
