#!/usr/bin/env bash
# Kestrel's one entry point: installs what is missing, builds, then plays, tests or benchmarks.
#   ./kestrel.sh play [ARGS]     build and run the game (ARGS go to `kestrel play`)
#   ./kestrel.sh test            build and run the unit and integration tests
#   ./kestrel.sh build           build only
#   ./kestrel.sh bench [FILTER]  release build, run the benchmarks whose name matches FILTER
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config ccache python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libfmt-dev libspdlog-dev nlohmann-json3-dev libcli11-dev
  libsqlite3-dev libbullet-dev librecast-dev libenet-dev
  libsdl2-dev libepoxy-dev libimgui-dev fonts-dejavu-core zlib1g-dev
  libgl1-mesa-dri libegl-mesa0 xvfb xauth
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "kestrel.sh: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {
  local preset=$1
  install_missing
  cmake --preset "$preset" >/dev/null
  local dir=build
  [ "$preset" = release ] && dir=build/release
  [ "$preset" = asan ] && dir=build/asan
  # Only what is compiled or linked is shown: a build with nothing to do prints nothing.
  cmake --build "$dir" -j"$(jobs)" | sed -u -e '/\] Built target /d' -e '/^Consolidate compiler generated dependencies/d'
}

cmd=${1:-help}
[ $# -gt 0 ] && shift
case "$cmd" in
  play)
    build dev
    exec build/bin/kestrel play "$@"
    ;;
  test)
    build dev
    ctest --test-dir build -L '^(unit|integration)$' -j"$(jobs)" --output-on-failure --no-tests=error
    ;;
  build)
    build "${1:-dev}"
    ;;
  bench)
    build release
    filter=${1:-}
    status=0
    for b in build/release/bench/*; do
      [ -f "$b" ] && [ -x "$b" ] || continue
      name=$(basename "$b")
      [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
      echo "== $name"
      "$b" || status=1
    done
    exit $status
    ;;
  *)
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
    [ "$cmd" = help ] || exit 2
    ;;
esac
