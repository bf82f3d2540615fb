#!/usr/bin/env bash
# Every C and C++ source of the repository as the house style lays it out: clang-format 14 with
# the repository's .clang-format finds nothing to change. Text art and hand-aligned tables are
# marked "// clang-format off" / "// clang-format on" in the sources themselves.
# usage: clang_formatted.sh SOURCE_DIR
# Exits 77 (ctest reports the test as skipped, with the reason) when git or clang-format 14 is
# missing: without them there is nothing to check with, which is not a pass.
set -uo pipefail
src=$1

skip() {
  echo "SKIPPED: $*"
  exit 77
}

command -v git >/dev/null || skip "git is not installed; the sources checked are the ones git knows"
git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  skip "$src is not a git checkout, so there is no list of the project's sources"

# The style is Debian 12's clang-format 14; other versions lay out some constructs differently
# and would report files that 14 accepts.
fmt=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    fmt=$candidate
    break
  fi
done
[ -n "$fmt" ] || skip "clang-format 14 is not installed (scripts/setup.sh --test installs it)"

cd "$src" || exit 1
# Tracked files and new ones not yet added (but not ignored), so that a new source is checked
# before its first commit. Build trees (build/, out/) and npm's web/node_modules/ are ignored by
# .gitignore already; they are excluded here as well because their sources are generated or
# someone else's, and would not follow this style even if one were added by mistake.
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- \
  '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' \
  ':(exclude)build/**' ':(exclude)out/**' ':(exclude)**/node_modules/**')
# A tracked file deleted in the working tree is no source any more.
present=()
for f in "${files[@]}"; do
  [ -f "$f" ] && present+=("$f")
done
if [ ${#present[@]} -eq 0 ]; then
  echo "FAILED: git lists no C or C++ sources in $src"
  exit 1
fi

if out=$("$fmt" --dry-run --Werror "${present[@]}" 2>&1); then
  echo "ok: ${#present[@]} sources formatted as $fmt lays them out"
  exit 0
fi
echo "$out" | head -n 60
echo
echo "FAILED: these sources differ from what $fmt makes of them; run '$fmt -i FILE',"
echo "or keep text art as written between // clang-format off and // clang-format on:"
echo "$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/  \1/p' | sort -u
exit 1
