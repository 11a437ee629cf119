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

# wv_build DIR [cmake options...]: configures when needed, then builds.
wv_build() {
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    echo "wv: configuring $dir" >&2
    cmake -S "$WV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >&2 || return 1
  fi
  echo "wv: building $dir" >&2
  cmake --build "$dir" >&2
}

WV_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev)
WV_TEST_PACKAGES=(xvfb xdotool sox clang libclang-rt-14-dev)
