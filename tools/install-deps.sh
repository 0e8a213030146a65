#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the program use.
# Runs apt-get only when something is missing, so repeated calls are cheap.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  # test and benchmark frameworks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # engine dependencies
  libboost-dev zlib1g-dev libminizip-dev libexpat1-dev libjpeg62-turbo-dev
  # host layer: SDL2 window and sound, X11, and OpenGL through GLX: the GL
  # dispatch (libGL, libGLX), Mesa's GLX and its DRI drivers (swrast among them)
  libsdl2-dev libsdl2-mixer-dev libx11-dev libgl-dev libopengl-dev
  libgl1 libglx0 libglx-mesa0 libgl1-mesa-dri
  # tests: the pointer moved from outside the program (X test extension)
  libxtst-dev
  # host layer: system-font text (FreeType, fontconfig) and a monospace face for its tests
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # host layer: image decoders (PNG, JNG, and stb_image for JPEG/BMP/TGA)
  libpng-dev libmng-dev libstb-dev
  # a display for the window and OpenGL tests
  xvfb xauth
  # tests: the stacks of a started program that hangs, for the failure message
  gdb
  # the data generator: Python with Pillow for pictures, oggenc for music
  python3 python3-pil vorbis-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
