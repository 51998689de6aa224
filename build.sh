#!/usr/bin/env bash
# ./build.sh        installs what the build lacks, builds both configurations
# ./build.sh test   the same, then runs every test of both configurations
# ./build.sh bench  a native release build of the benchmarks (build/bench)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
mode=${1:-build}
case "$mode" in
  build|test|bench) ;;
  *) echo "usage: $0 [test|bench]" >&2; exit 2 ;;
esac
jobs=$(nproc 2>/dev/null || echo 4)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Debian packages the build and the tests need, each with a file that shows it is there.
need_packages() {
  local missing=()
  [ -x /usr/bin/g++ ]                         || missing+=(g++)
  [ -x /usr/bin/cmake ]                       || missing+=(cmake)
  [ -x /usr/bin/git ]                         || missing+=(git)
  [ -f /usr/src/googletest/CMakeLists.txt ]   || missing+=(googletest)
  [ -d /usr/include/benchmark ]               || missing+=(libbenchmark-dev)
  [ -x /usr/bin/i686-w64-mingw32-g++-posix ]  || missing+=(g++-mingw-w64-i686 binutils-mingw-w64-i686)
  [ -x /usr/lib/wine/wine ]                   || missing+=(wine wine32:i386)
  [ -x /usr/bin/tmux ]                        || missing+=(tmux)
  [ -x /usr/bin/node ]                        || missing+=(nodejs)
  [ -x /usr/bin/npm ]                         || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  fi
}

configure_and_build() { # dir, cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

need_packages

if [ "$mode" = bench ]; then
  configure_and_build build/bench -DCMAKE_BUILD_TYPE=Release -DTC_SANITIZE=OFF
  echo "benchmarks are in build/bench/bin (programs named *_bench)"
  exit 0
fi

echo "== building native Linux (build/linux)"
configure_and_build build/linux -DCMAKE_BUILD_TYPE=Debug -DTC_SANITIZE=ON -DTC_BENCHMARKS=OFF
echo "== building 32-bit Windows (build/win32)"
configure_and_build build/win32 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw32.cmake"

[ "$mode" = test ] || exit 0

status=0
# The official MCP SDK, a client for the telcon-tui -M test; without it that test is skipped.
npm install --prefix build/mcp-sdk --no-audit --no-fund --silent @modelcontextprotocol/sdk@1.32.3 \
  || echo "== MCP SDK not installed; its client test is skipped"
echo "== testing native Linux"
ctest --test-dir build/linux --output-on-failure -j "$jobs" || status=1

echo "== testing 32-bit Windows under Wine"
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tc-wine.XXXXXX")
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
cleanup_wine() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup_wine EXIT
wineboot -i >/dev/null 2>&1 || true
# A Wine process start can fail under heavy parallel load; a test program that
# fails is run once more before it counts as failed.
ctest --test-dir build/win32 --output-on-failure -j "$jobs" --repeat until-pass:2 || status=1

exit $status
