#!/usr/bin/env bash
# The program's logic reaches the operating system only through src/platform: every
# translation unit but the Qt windows and the platform's POSIX pieces must compile for
# Windows. Checked with Debian's mingw-w64 cross compiler, syntax only (no Windows
# build of Qt, libzip, libxlsxwriter or libpq here). Fails when a unit does not pass, naming
# every one that does not.
#   windows_syntax_check.sh SOURCE_DIR JSON_INCLUDE_DIR GENERATED_INCLUDE_DIR
# (the last is where the build wrote the release's values, src/release/release_values.h)
set -euo pipefail
SRC=$1
JSON_INCLUDE=$2
GENERATED=$3
CXX=x86_64-w64-mingw32-g++-posix
if ! command -v "$CXX" >/dev/null; then
  echo "$CXX is missing: bash scripts/install-deps.sh test" >&2
  exit 1
fi

# Left out, each for its reason. A new POSIX piece of the platform goes here only when a
# Windows platform layer would give a file of its own in its place (docs/architecture.md).
LEFT_OUT=(
  src/main.cpp                  # the Qt program's start, like src/mossui
  src/sheet/xlsx_writer.cpp     # libxlsxwriter's header
  src/sheet/xlsx_calls.cpp      # libxlsxwriter's header
  src/platform/zip_archive.cpp  # libzip's header
  src/platform/libzip_calls.cpp # libzip's header
  src/server/pg_connection.cpp  # libpq's header
  src/server/server_config.cpp  # libpq's header
  src/server/libpq_calls.cpp    # libpq's header
  # The platform's POSIX implementation.
  src/platform/byte_locks.cpp
  src/platform/dbf_io.cpp
  src/platform/dbf_sort.cpp
  src/platform/dbf_table.cpp
  src/platform/dbf_writer.cpp
  src/platform/disk_tools.cpp
  src/platform/file_link.cpp
  src/platform/file_use.cpp
  src/platform/folder_rights.cpp
  src/platform/late_release.cpp
  src/platform/local_time.cpp
  src/platform/mapped_file.cpp
  src/platform/open_file.cpp
  src/platform/record_chunks.cpp
  src/platform/rewrite_temp.cpp
  src/platform/shared_library.cpp
  src/platform/table_parts.cpp
  src/platform/terminal_input.cpp
  src/platform/user_account.cpp
  src/platform/who.cpp
)

cd "$SRC"
units=()
while IFS= read -r unit; do
  skip=0
  for out in "${LEFT_OUT[@]}"; do [ "$unit" = "$out" ] && skip=1; done
  [ $skip = 0 ] && units+=("$unit")
done < <(find src -name '*.cpp' -not -path 'src/mossui/*' | sort)
for out in "${LEFT_OUT[@]}"; do
  [ -f "$out" ] || { echo "left out but missing: $out" >&2; exit 1; }
done

# nlohmann-json is headers only and portable: its folder alone, without the rest of the
# host's /usr/include, which is Linux's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/include" "$scratch/errors"
ln -s "$JSON_INCLUDE/nlohmann" "$scratch/include/nlohmann"

export CXX scratch GENERATED
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -I{} sh -c \
  '"$CXX" -std=c++20 -fsyntax-only -Isrc -I"$GENERATED" -isystem "$scratch/include" "$1" 2>"$scratch/errors/$(echo "$1" | tr / _)" ||
   echo "$1" >>"$scratch/failed"' sh {}

if [ -s "$scratch/failed" ]; then
  sort "$scratch/failed" | while IFS= read -r unit; do
    echo "== $unit does not compile for Windows:"
    grep -m5 -E 'error' "$scratch/errors/$(echo "$unit" | tr / _)" || true
  done
  echo "mingw-w64: $(wc -l <"$scratch/failed") of ${#units[@]} units fail"
  exit 1
fi
echo "mingw-w64: all ${#units[@]} units compile for Windows"
