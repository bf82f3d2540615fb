#!/usr/bin/env bash
# Every shell script of the repository passes shellcheck, and every finding switched off in a
# script says why: `# shellcheck disable=SCnnnn # reason` on the line above the code it excuses.
# usage: shellcheck.sh SOURCE_DIR
# A script is a file git knows whose first line runs sh, bash, dash or ksh, or any *.sh (the
# files other scripts source have no first line of their own). Exits 77 (ctest reports the test
# as skipped, with the reason) when git or shellcheck is missing.
set -uo pipefail
src=$1

skip() {
  echo "SKIPPED: $*"
  exit 77
}

command -v git >/dev/null || skip "git is not installed; the scripts checked are the ones git knows"
git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  skip "$src is not a git checkout, so there is no list of the project's scripts"
command -v shellcheck >/dev/null || skip "shellcheck is not installed (scripts/setup.sh --test installs it)"

cd "$src" || exit 1
# Tracked files and new ones not yet added (but not ignored), so that a new script is checked
# before its first commit. Build trees and npm's node_modules hold other people's scripts.
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- \
  ':(exclude)build/**' ':(exclude)out/**' ':(exclude)**/node_modules/**')
export LC_ALL=C # the first line is read as bytes, whatever the file holds
shebang='^#![[:space:]]*[^[:space:]]*(/|/env[[:space:]]+(-[^[:space:]]+[[:space:]]+)*)(sh|bash|dash|ksh)([[:space:]]|$)'
scripts=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue # a tracked file deleted in the working tree
  if [[ $f == *.sh ]]; then
    scripts+=("$f")
    continue
  fi
  line=""
  IFS= read -r -n 200 line <"$f" 2>/dev/null
  [[ $line =~ $shebang ]] && scripts+=("$f")
done
if [ ${#scripts[@]} -eq 0 ]; then
  echo "FAILED: git lists no shell scripts in $src"
  exit 1
fi

failed=0
# --norc: a ~/.shellcheckrc must not switch checks off here. -x with SCRIPTDIR follows the
# `. "$here/x_session.sh"` lines to the file named in their `# shellcheck source=` directive.
if ! out=$(shellcheck --norc -x --source-path=SCRIPTDIR -f gcc "${scripts[@]}" 2>&1); then
  echo "$out"
  echo
  echo "FAILED: shellcheck finds the above; https://www.shellcheck.net/wiki/SCnnnn explains each."
  echo "Fix the script, or when it is right as it is, put '# shellcheck disable=SCnnnn # why'"
  echo "on the line above."
  failed=1
fi

# A directive that switches a check off without its reason hides the thinking it stands for.
bare=$(grep -HnE '^[[:space:]]*#[[:space:]]*shellcheck[[:space:]]+disable=[^#]*$' "${scripts[@]}")
if [ -n "$bare" ]; then
  echo "$bare"
  echo "FAILED: these directives give no reason; add one after the codes: '# shellcheck disable=SCnnnn # why'"
  failed=1
fi

[ $failed -eq 0 ] && echo "ok: ${#scripts[@]} scripts pass shellcheck $(shellcheck --version | sed -n 's/^version: //p')"
exit $failed
