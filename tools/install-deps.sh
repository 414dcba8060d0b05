#!/usr/bin/env bash
# Debian 12 packages the game, its tests and its tools need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build pkg-config \
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libegl-mesa0 libgl1-mesa-dri \
  libfluidsynth-dev libmpg123-dev zlib1g-dev libdeflate-dev timgm6mb-soundfont \
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang libclang-rt-14-dev >/dev/null
