#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-in and the tools into build/ (the
# tests and benchmarks are test.sh's), installs Ombrix.clap into ~/.clap/ and the Ombrix.lv2
# bundle into ~/.lv2/, dithers the built-in demo programme to demo-16bit.wav in the current
# directory, printing the report, and draws the editor half-way through it to demo-editor.png.
set -euo pipefail
workdir="$PWD"
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBRIX_BUILD_TESTS=OFF -DOMBRIX_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)"

# A new file renamed into place: a host that has the old one loaded keeps its copy intact.
mkdir -p "$HOME/.clap"
cp build/Ombrix.clap "$HOME/.clap/.Ombrix.clap.new"
mv -f "$HOME/.clap/.Ombrix.clap.new" "$HOME/.clap/Ombrix.clap"
echo "Installed $HOME/.clap/Ombrix.clap"
# The bundle likewise, made whole beside its place and renamed into it; the old bundle goes after.
mkdir -p "$HOME/.lv2"
rm -rf "$HOME/.lv2/.Ombrix.lv2.new" "$HOME/.lv2/.Ombrix.lv2.old"
cp -R build/lv2-bundle/Ombrix.lv2 "$HOME/.lv2/.Ombrix.lv2.new"
[ -e "$HOME/.lv2/Ombrix.lv2" ] && mv "$HOME/.lv2/Ombrix.lv2" "$HOME/.lv2/.Ombrix.lv2.old"
mv "$HOME/.lv2/.Ombrix.lv2.new" "$HOME/.lv2/Ombrix.lv2"
rm -rf "$HOME/.lv2/.Ombrix.lv2.old"
echo "Installed $HOME/.lv2/Ombrix.lv2"

build/ombrix-render --plugin "$HOME/.clap/Ombrix.clap" --snapshot "$workdir/demo-editor.png" --demo "$workdir/demo-16bit.wav"
