# Shared by ./wv and ./test: installs missing Debian packages and builds.
# Everything here writes to standard error, so ./wv's output stays the
# editor's own.

wv_install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "wv: installing ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq >&2 || return 1
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# wv_configure DIR [cmake options...]: configures DIR with the options given
# (again on every call, so a tree ./wv configured gets the tests too).
wv_configure() {
  local dir=$1
  shift
  echo "wv: configuring $dir" >&2
  cmake -S "$WV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >&2
}

# wv_build DIR [targets...]: builds the targets given (default: all).
wv_build() {
  local dir=$1
  shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  echo "wv: building $dir" >&2
  cmake --build "$dir" "${targets[@]}" >&2
}

# wv_check_format: every C++ file as .clang-format has it; names the others.
wv_check_format() {
  (cd "$WV_ROOT" && git ls-files --cached --others --exclude-standard -z '*.cpp' '*.h' |
    xargs -0 clang-format --dry-run -Werror)
}

# What ./wv needs to build and run the editor.
WV_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libsndfile1-dev libsoxr-dev libfftw3-dev)
# What ./test needs beside: test and benchmark libraries, the window's test
# tools, sound measuring, clang for the fuzz targets and format check, the
# menu entry's checker, setfattr and getfattr for extended attributes, and a
# synthesizer with a General MIDI sound font that plays real instruments'
# notes for the pitch tests.
WV_TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xdotool x11-utils x11-xkb-utils sox libsox-fmt-mp3 clang libclang-rt-dev clang-format desktop-file-utils imagemagick python3-numpy attr fluidsynth timgm6mb-soundfont)
