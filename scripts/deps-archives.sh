# shellcheck shell=bash
# Sourced by scripts/windows-deps and scripts/fuzz-deps, which build libraries
# from the same source archives: the archives with their sha256, the cache key
# of a build, its steps and its end. The sourcing script has cd'd to the
# project's root and defines say() (a line to stderr under its own name) and,
# before deps_step, `log` (the build's log file).

# name|archive|sha256|Debian source package=version (empty: not on Debian's mirror)|unpacked folder
deps_libs=(
  "sdl|libsdl1.2_1.2.15+dfsg2.orig.tar.gz|ec4d5ea4714b92f840aafcf8c759cf7914827f632e19f42b18ba6f6489f0f5e9|libsdl1.2=1.2.15+dfsg2-8|SDL-1.2.15"
  "sdl_image|sdl-image1.2_1.2.12.orig.tar.gz|0b90722984561004de84847744d566809dbb9daf732a9e503b91a1b5a84e5699|sdl-image1.2=1.2.12-13|SDL_image-1.2.12"
  "sdl_ttf|SDL_ttf-2.0.11.tar.gz|16c177bd10a0ff166dee5668eb0c9f5800761427f3d27d317e5cd7bc247a2210||SDL_ttf-2.0.11"
  "freetype|freetype_2.12.1+dfsg.orig.tar.xz|7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1|freetype=2.12.1+dfsg-5+deb12u4|freetype-2.12.1"
  "re2|re2_20220601+dfsg.orig.tar.xz|3bc61251da3b0b97be40a8a127818c517c62516e4eda11fc901d29496663df54|re2=20220601+dfsg-1|re2-2022-06-01"
)

# Debian's patches, one archive a library, in the same form; its name is the
# library's with "-patches". SDL_image's are in scripts/patches/sdl-image1.2:
# Debian's archive of them is not on the mirror, and its changes to the GIF
# loader are none.
deps_patch_archives=(
  "sdl-patches|libsdl1.2_1.2.15+dfsg2-8.debian.tar.xz|f1e294c33ad395f3b0dc473ff33b84405ac7fc465e3c9d2a25fee576a96e9fc7|libsdl1.2=1.2.15+dfsg2-8|"
  "freetype-patches|freetype_2.12.1+dfsg-5+deb12u4.debian.tar.xz|c625a97a78e4c74acd32e5b63b3973c9ea8a5c3d7b7f8f7c02def4421589c61b|freetype=2.12.1+dfsg-5+deb12u4|"
  "sdl_ttf-patches|sdl-ttf2.0_2.0.11-6.debian.tar.xz|99517d37738dcd12894494cab753e56a3b580c525da0c186933776ba199e1a51|sdl-ttf2.0=2.0.11-6|"
)

# deps_entry NAME: the line of NAME in either table.
deps_entry() {
  local e
  for e in "${deps_libs[@]}" "${deps_patch_archives[@]}"; do
    [[ ${e%%|*} == "$1" ]] && { echo "$e"; return 0; }
  done
  return 1
}

# deps_sha_ok FILE SHA256: FILE is there with that sum.
deps_sha_ok() { [[ -f $1 ]] && echo "$2  $1" | sha256sum --quiet -c - >/dev/null 2>&1; }

# deps_key SCRIPT LINE...: the cache key of what SCRIPT builds from these
# table lines: any change to them, to SCRIPT, to this file, to
# scripts/patch-series or to scripts/patches/ gives a new one.
deps_key() {
  local self=$1
  shift
  { printf '%s\n' "$@"; cat "$self" scripts/deps-archives.sh scripts/patch-series
    find scripts/patches -type f | LC_ALL=C sort | xargs cat; } | sha256sum | cut -c1-16
}

# deps_step NAME CMD...: the command's output into $log; on failure its last
# lines and exit 1.
deps_step() {
  local name=$1 start=$SECONDS
  shift
  # shellcheck disable=SC2154  # the sourcing script's
  if ! "$@" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    say "building $name failed (log: $log)"
    exit 1
  fi
  say "$name built in $((SECONDS - start)) s"
}

# deps_finish DEPS DEST PREFIX START: DEST is built (its PREFIX last on
# stdout); builds of other archives or an older form of the scripts, the
# other folders under DEPS, are of no more use.
deps_finish() {
  local deps=$1 dest=$2 prefix=$3 start=$4 old
  touch "$dest/done"
  for old in "$deps"/*/done; do
    [[ -e $old && $(dirname "$old") != "$dest" ]] && rm -rf "$(dirname "$old")"
  done
  say "built in $((SECONDS - start)) s: $prefix"
  echo "$prefix"
}
