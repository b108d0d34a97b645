#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent and quiet when everything is present; refreshes the package lists
# first only when something is missing (a fresh machine has none).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git lld
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev
  liblz4-dev liblzma-dev rapidjson-dev libxxhash-dev libsparsehash-dev
  libgc-dev libmbedtls-dev libprotobuf-c-dev libboost-dev libbullet-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libopengl0 libastcenc-dev libmpg123-dev libmp3lame-dev libvorbis-dev
  libfreetype-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  glslang-dev glslang-tools spirv-cross libspirv-cross-c-shared-dev libtinygltf-dev
  libmimalloc-dev libabsl-dev libtbb-dev libglm-dev libeigen3-dev liblua5.4-dev librecast-dev libcurl4-openssl-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
