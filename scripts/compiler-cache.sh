# Sourced by the build scripts: compile through ccache with its cache outside the clone
# (~/.cache/blendora/ccache), paths taken relative to the clone so that fresh clones share it.
# BLENDORA_NO_CCACHE=1 builds without it.
if [ -z "${BLENDORA_NO_CCACHE:-}" ] && command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/blendora/ccache}"
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
  # Read by CMake when it first configures a build folder.
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
