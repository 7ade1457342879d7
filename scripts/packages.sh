#!/bin/sh
# Installs the Debian packages the build needs, when any is missing.
set -eu
PACKAGES="build-essential cmake ninja-build ccache pkg-config lld \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsdl2-dev liblzo2-dev zlib1g-dev libpng-dev libjpeg-dev libjpeg-turbo-progs \
  libfontconfig-dev libfreetype-dev fonts-dejavu-core xvfb xauth \
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg libx11-dev libsndfile1-dev"
missing=""
for package in $PACKAGES; do
  dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
if [ -n "$missing" ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
