#!/usr/bin/env bash
# Every JavaScript file of the repository passes ESLint (web/eslint.config.mjs: the recommended
# rules, each file with the globals of where it runs), with no warning either.
# usage: eslint.sh SOURCE_DIR
# The files are the *.js, *.mjs and *.cjs git knows. Exits 77 (ctest reports the test as
# skipped, with the reason) when git or the node modules are missing.
set -uo pipefail
src=$1

skip() {
  echo "SKIPPED: $*"
  exit 77
}

command -v git >/dev/null || skip "git is not installed; the files checked are the ones git knows"
git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  skip "$src is not a git checkout, so there is no list of the project's scripts"
command -v node >/dev/null || skip "node is not installed (scripts/setup.sh --web installs it)"
eslint=$src/web/node_modules/eslint/bin/eslint.js
[ -f "$eslint" ] || skip "ESLint is not in web/node_modules (scripts/setup.sh --web installs it)"

cd "$src" || exit 1
# Tracked files and new ones not yet added (but not ignored), so that a new script is checked
# before its first commit. Build trees and npm's node_modules hold other people's code.
mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- \
  '*.js' '*.mjs' '*.cjs' ':(exclude)build/**' ':(exclude)out/**' ':(exclude)**/node_modules/**')
existing=()
for f in "${files[@]}"; do
  [ -f "$f" ] && existing+=("$f") # a tracked file deleted in the working tree is skipped
done
if [ ${#existing[@]} -eq 0 ]; then
  echo "FAILED: git lists no JavaScript files in $src"
  exit 1
fi

# The configuration's file patterns are relative to the folder eslint runs in: the top one.
# --max-warnings 0: a file no configuration matches is only a warning, and must fail too.
failed=0
if ! node "$eslint" --config web/eslint.config.mjs --max-warnings 0 "${existing[@]}"; then
  echo "FAILED: ESLint finds the above; https://eslint.org/docs/latest/rules/NAME explains each."
  echo "Fix the code, or where it is right as it is, put '// eslint-disable-next-line NAME -- why'"
  echo "on the line above."
  failed=1
fi

# A directive that switches a rule off without its reason hides the thinking it stands for.
bare=$(grep -HnE 'eslint-disable' "${existing[@]}" | grep -v -- ' -- ')
if [ -n "$bare" ]; then
  echo "$bare"
  echo "FAILED: these directives give no reason; add one after the rules: '// eslint-disable-next-line NAME -- why'"
  failed=1
fi

[ $failed -eq 0 ] && echo "ok: ${#existing[@]} JavaScript files pass ESLint $(node "$eslint" --version)"
exit $failed
