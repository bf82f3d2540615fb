// Signals that end the program (terminal closed, Ctrl+C, kill, ...) end it at once, at any
// point of start-up or play, with the recording saved and every other unfinished output
// removed; writes to a closed pipe or past a file-size limit fail with an error instead.
#pragma once

// Installs the handlers; called first thing in main, on the main thread (the only one that
// runs them), before the kit can install its own or start a thread.
void installSignalHandlers();
