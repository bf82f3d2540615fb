// The signal handler: async-signal-safe calls only (write, pwrite, fsync, rename, unlink, raise).
#include "app/signals.h"

#include <signal.h>

#include "media/demo_io.h"
#include "media/output_file.h"

namespace {

constexpr int kEnding[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM};

void endNow(int sig) {
    saveRecordingAtSignal();
    removeOutputsAtSignal();
    // Ended by the signal itself, so the parent sees what stopped us (128 + N in a shell).
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = endNow;
    sigemptyset(&action.sa_mask);
    for (int sig : kEnding) sigaddset(&action.sa_mask, sig);  // one ending at a time
    for (int sig : kEnding) sigaction(sig, &action, nullptr);
    // A reader that went away or a file-size limit: the write fails and is reported.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}
