// A full disk for a test: while a FullDisk lives, this process may not write a file beyond
// `bytes` (writes past it fail with EFBIG, the file size signal ignored), as on a disk that
// fills up mid-write. The limit and the signal's old action come back when it ends.
#pragma once

#include <sys/resource.h>

#include <csignal>

class FullDisk {
  public:
    explicit FullDisk(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous_);
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit small = before_;
        small.rlim_cur = bytes;
        limited_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisk() { lift(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Whether the limit took: a test that cannot fill the disk must fail, not pass.
    bool limited() const { return limited_; }
    // Ends the full disk before the test looks at what was written.
    void lift() {
        if (!active_) return;
        active_ = false;
        setrlimit(RLIMIT_FSIZE, &before_);
        sigaction(SIGXFSZ, &previous_, nullptr);
    }

  private:
    struct sigaction previous_ {};
    rlimit before_{};
    bool limited_ = false;
    bool active_ = true;
};
