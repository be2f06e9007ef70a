#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#   tools/install-deps.sh [--tests] [PACKAGE...]
# --tests adds what the tests, the sanitizer and fuzz builds and the benchmarks need; further
# package names given as arguments (a benchmark's tools) are installed the same way.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libsndfile1-dev libcairo2-dev libfreetype-dev libpng-dev
  libjpeg62-turbo-dev fonts-roboto-unhinted libx11-dev libxext-dev lv2-dev libgtk-3-dev)
if [ "${1:-}" = --tests ]; then
  shift
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev locales clang libclang-rt-14-dev libxtst-dev xvfb
    liblilv-dev lilv-utils sordi jalv jackd2 strace)
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  runner=()
elif command -v sudo >/dev/null 2>&1; then
  runner=(sudo)
else
  echo "Missing Debian packages: ${missing[*]}. Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing missing Debian packages: ${missing[*]}"
"${runner[@]}" apt-get update -q
# sudo clears the environment, so the frontend is set inside it: jackd2 would otherwise ask about
# real-time priority and wait for an answer.
"${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
