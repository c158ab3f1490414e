# Installs the Debian packages the build needs, but only those that are missing.
# Sourced by the build scripts; uses sudo when not run as root.

# The build with its format and tidy checks, the fonts the window asks for, the tools that check
# the installed tree and the Debian package, the screen reader with the display, bus and keys
# its check needs, and the window manager and X tools of the placement check.
# Building and opening the window: the compiler, CMake, Qt with its German texts, a font.
turing_packages_run=(cmake make g++ qt6-base-dev qt6-translations-l10n fonts-dejavu-core)

# The quick test loop adds the test and benchmark libraries and Qt's private API (the
# accessibility tests switch the platform's accessibility on through it).
turing_packages_quick=("${turing_packages_run[@]}" libgtest-dev libbenchmark-dev
  qt6-base-private-dev)

# Every Linux test adds the tools of the format, tidy, fuzz coverage, install, package and
# screen-reader checks (debootstrap also makes the Debian 13 root of the Windows screen reader
# check).
turing_packages_build=("${turing_packages_quick[@]}" clang clang-format clang-tidy llvm
  desktop-file-utils appstream dpkg-dev man-db lintian debootstrap
  orca xvfb xdotool dbus-daemon at-spi2-core openbox x11-utils)

# The Windows program: the mingw-w64 cross compiler, Ninja, Wine to run its tests, NSIS and zip
# for what a Windows user downloads (Qt itself is cross-built from Debian's source package), and
# ImageMagick, with which the outside check sees the window change when the machine runs.
turing_packages_windows=(g++-mingw-w64-x86-64-posix mingw-w64-tools ninja-build wine wine64 nsis
  zip xz-utils imagemagick)

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing missing packages: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
