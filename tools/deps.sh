#!/usr/bin/env bash
# Installs the Debian packages that building and testing KORVA need, when missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libncurses-dev ncurses-base ncurses-term
          libgtest-dev libgmock-dev libbenchmark-dev tmux procps clang-format
          # korvadir: Unicode normalisation; the CardDAV test's server and sync
          libunistring-dev radicale vdirsyncer curl
          # the package and its checks: dpkg-shlibdeps and file for cpack,
          # lintian, hardening-check (devscripts), desktop-file-validate
          dpkg-dev file lintian devscripts desktop-file-utils
          # the printing test's own CUPS scheduler; the shells the command shell is tried with
          cups cups-client cups-filters dash zsh fish)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Another install may hold the package manager's lock for a while; wait for it.
  apt=(apt-get -o DPkg::Lock::Timeout=600)
  $sudo "${apt[@]}" update -qq || true
  $sudo "${apt[@]}" install -y -qq "${missing[@]}"
fi
