#!/usr/bin/env bash
# Shared by the bench scripts: the tools, the Release build of the project,
# the peers and the cases. Sourced, not run.
#   BENCH_PEERS  the folder with the peers' sources and cases.py
#                (default: ../shared/bench beside the repository)
#   BENCH_OUT    where everything is built and run (default /tmp/bjt-bench-project)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
peers=${BENCH_PEERS:-$repo/../shared/bench}
out=${BENCH_OUT:-/tmp/bjt-bench-project}
mkdir -p "$out" && out=$(cd "$out" && pwd)
[[ -f "$peers/cases.py" && -f "$peers/peer/bjt_peer.f90" && -f "$peers/bound/bjt_tochars.cpp" ]] ||
  { echo "bench: no peers in $peers; set BENCH_PEERS" >&2; exit 2; }

# Installs the Debian packages of the commands named, quietly, when missing.
need_tools() {
  local missing=() tool package
  for tool in "$@"; do
    case $tool in
      hyperfine) package=hyperfine ;;
      valgrind | callgrind_annotate) package=valgrind ;;
      gfortran) package=gfortran ;;
      *) package=$tool ;;
    esac
    command -v "$tool" >/dev/null || missing+=("$package")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# The project's Release build, the gfortran peer, the integer bound, the cases.
prepare() {
  need_tools cmake ninja g++ gfortran python3 "$@"
  # A build made from another checkout is made anew from this one.
  if [[ -f "$out/build/CMakeCache.txt" ]] &&
     ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$repo" "$out/build/CMakeCache.txt"; then
    rm -rf "$out/build"
  fi
  cmake -S "$repo" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$out/build" -j8 --target bjt_vi >/dev/null
  project="$out/build/bjt_vi"
  mkdir -p "$out/bin" "$out/mod"
  if [[ ! -x "$out/bin/bjt_peer_gfortran" || "$peers/peer/bjt_peer.f90" -nt "$out/bin/bjt_peer_gfortran" ]]; then
    (cd "$peers" && gfortran -O2 -cpp -J"$out/mod" -o "$out/bin/bjt_peer_gfortran" peer/bjt_peer.f90)
  fi
  if [[ ! -x "$out/bin/bjt_tochars" || "$peers/bound/bjt_tochars.cpp" -nt "$out/bin/bjt_tochars" ]]; then
    g++ -O2 -std=c++17 -o "$out/bin/bjt_tochars" "$peers/bound/bjt_tochars.cpp"
  fi
  [[ -f "$out/cases/a_default/BJT_input_data.txt" ]] || BENCH_OUT=$out python3 "$peers/cases.py" >/dev/null
}

# A work folder per program for a case, each with the case's parameter file.
case_dir() {
  local c=$1 p
  [[ -f "$out/cases/$c/BJT_input_data.txt" ]] || { echo "bench: no case $c" >&2; exit 2; }
  for p in project gfortran intfmt limit; do
    mkdir -p "$out/work/$c/$p"
    cp "$out/cases/$c/BJT_input_data.txt" "$out/work/$c/$p/"
  done
  echo "$out/work/$c"
}
