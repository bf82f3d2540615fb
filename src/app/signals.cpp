// The signal handler: async-signal-safe calls only (write, pwrite, fsync, rename, unlink, raise,
// pthread_self, pthread_kill, pthread_sigmask). It runs on the main thread alone.
#include "app/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "media/files/output_file.h"
#include "media/record/demo_io.h"

namespace {

constexpr int kEnding[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM};
pthread_t mainThread;

void endNow(int sig) {
#ifndef __EMSCRIPTEN__  // the browser build has one thread
    // The kit's threads block these signals, but a library may start one that does not: it
    // hands the signal to the main thread, so that one handler alone saves and removes files.
    if (!pthread_equal(pthread_self(), mainThread)) {
        const int saved = errno;
        pthread_kill(mainThread, sig);
        errno = saved;
        return;
    }
#endif
    saveRecordingAtSignal();
    removeOutputsAtSignal();
    // Ended by the signal itself, so the parent sees what stopped us (128 + N in a shell). Only
    // this signal is let through: another one that came meanwhile (all of them are blocked
    // here) must not end the run under its own number.
    signal(sig, SIG_DFL);
    raise(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + sig);  // not reached: the default action of every one of them ends the process
}

}  // namespace

void installSignalHandlers() {
    mainThread = pthread_self();
    struct sigaction action {};
    action.sa_handler = endNow;
    sigemptyset(&action.sa_mask);
    for (int sig : kEnding) sigaddset(&action.sa_mask, sig);  // one ending at a time
    for (int sig : kEnding) sigaction(sig, &action, nullptr);
    // A reader that went away or a file-size limit: the write fails and is reported.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}
