#!/usr/bin/env bash
# Installs what is missing, builds Calmview and Rastrum, and starts Calmview.
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")"

tools/install_packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALMVIEW_BUILD_TESTS=OFF >/dev/null
cmake --build build/release

# Calmview reads its help documents from the folder it starts in, so it starts beside them;
# pictures named on the command line are passed on with their full paths.
pictures=()
for argument in "$@"; do
  case $argument in
    /*) pictures+=("$argument") ;;
    *) pictures+=("$caller_dir/$argument") ;;
  esac
done
cd build/release/calmview
exec ./calmview "${pictures[@]}"
