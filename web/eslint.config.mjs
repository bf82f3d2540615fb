// The JavaScript linter's settings (ESLint, pinned in package-lock.json), for every script of
// the tree: eslint's recommended rules, and for each file the globals of where it runs. Layout
// is left alone: these rules find mistakes (an undefined name, a value never read, a
// fall-through), not taste. tests/style/eslint.sh runs it over the files git knows.
import js from '@eslint/js';
import globals from 'globals';

// Emscripten's object for the game: page.js fills it before the game's script reads it, and the
// tests and benchmarks read the game's state from it inside the page.
const emscripten = { Module: 'writable' };

export default [
  { ...js.configs.recommended, files: ['**/*.js', '**/*.mjs', '**/*.cjs'],
    linterOptions: { reportUnusedDisableDirectives: 'error' } },
  // `try { ... } catch {}` says "this may fail, and that is fine" (a folder already there, a
  // trace the run did not write): an empty catch is meant, an empty block elsewhere is not.
  { files: ['**/*.js', '**/*.mjs', '**/*.cjs'], rules: { 'no-empty': ['error', { allowEmptyCatch: true }] } },
  // The page's own script, loaded by a plain <script> tag.
  { files: ['web/page.js'], languageOptions: { sourceType: 'script', globals: { ...globals.browser, ...emscripten } } },
  // The service worker.
  { files: ['web/sw.js'], languageOptions: { sourceType: 'script', globals: globals.serviceworker } },
  // Node scripts. Tests and benchmarks also hand functions to the page (page.evaluate), which run
  // there with the page's globals.
  { files: ['web/serve.mjs', 'web/precompress.mjs', 'web/eslint.config.mjs'], languageOptions: { globals: globals.node } },
  { files: ['web/tests/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser, ...emscripten } } },
];
