#!/usr/bin/env bash
# Installs what is missing, builds Calmview and Rastrum, and starts Calmview.
set -euo pipefail
cd "$(dirname "$0")"
project_dir=$PWD

tools/install_packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALMVIEW_BUILD_TESTS=OFF >/dev/null
cmake --build build/release

# Calmview starts in the caller's folder: the open dialog begins there, pictures named on the
# command line are found there and pasted ones are written there; the help documents are
# found beside the program.
cd - >/dev/null
exec "$project_dir/build/release/calmview/calmview" "$@"
