# The build folders of the scripts (sourced by them, not run).

# What keeps this account from building in the folder: the first file in it
# that it cannot write, or, while the folder does not exist yet, the folder
# above that it cannot make it in.  Nothing when it can build there.
build_folder_blocker() {
  local folder="$1"
  if [ -e "$folder" ]; then
    if [ -d "$folder" ]; then
      find "$folder" ! -writable -print -quit 2>/dev/null
    else
      echo "$folder"
    fi
    return
  fi
  local parent
  parent="$(dirname "$folder")"
  while [ ! -e "$parent" ]; do parent="$(dirname "$parent")"; done
  if ! [ -d "$parent" ] || ! [ -w "$parent" ] || ! [ -x "$parent" ]; then echo "$parent"; fi
}

# Whether the folder was configured in another place: the checkout was moved,
# renamed or copied since (CMake keeps the folder it was made in, and refuses
# to go on anywhere else).
build_folder_moved() {
  local cache="$1/CMakeCache.txt" made
  [ -f "$cache" ] || return 1
  made="$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")"
  ! [ "$made/CMakeCache.txt" -ef "$cache" ]
}

# Starts the folder afresh when the checkout was moved: what was built in the
# old place cannot be built on.
build_folder_afresh_if_moved() {
  local folder="$1"
  if build_folder_moved "$folder"; then
    echo "${0##*/}: the checkout was moved or copied since $folder was built; building it afresh" >&2
    rm -rf "$folder"
  fi
}

# The compiler cache: in the account's home (from the password database when
# HOME is not set), with paths relative to the checkout, so that another
# clone of the same code (CI's) finds what this one compiled.  Where this
# account cannot write the cache (made through sudo in its home, say), the
# build goes on without it.
build_folder_compiler_cache() {
  local root="$1" home
  home="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
  export CCACHE_DIR="${CCACHE_DIR:-$home/.cache/ccache}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
  local cache="$CCACHE_DIR"
  while [ ! -e "$cache" ]; do cache="$(dirname "$cache")"; done
  if ! [ -d "$cache" ] || ! [ -w "$cache" ] || ! [ -x "$cache" ]; then
    export CCACHE_DISABLE=1
  fi
}
