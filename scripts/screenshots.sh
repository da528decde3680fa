#!/usr/bin/env bash
# Makes the README's screenshots from stored replays: the town, a fight on the first
# floor of stage 1 and the bag open, at 360 x 640 (the replays' own screen).
#   bash scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/release, docs/images)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-docs/images}
if [ ! -x "$build/kvr_devshot" ]; then
    bash scripts/deps.sh
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVR_BUILD_TESTS=OFF
    cmake --build "$build" -j"$(nproc)" --target kvr_devshot
fi
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$build/kvr_devshot" --replay tests/replays/stage_one.replay.json \
    --shot-at "town=$out/play-town.png" --shot-at "floor1+150=$out/play-fight.png" --frames 1100
"$build/kvr_devshot" --replay tests/replays/wear_gear.replay.json --shot-at "town+36=$out/play-bag.png"
