#pragma once
// Runs the built game program as a user would, in a child process: its arguments, the
// environment changes, and optionally as an unprivileged user (so that file permissions hold even
// when the tests run as root) or with a cap on the size of any file it writes (a full disk).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    int status = -1;     // exit status, or 128 + signal
    std::string errors;  // what it wrote to stderr
};

struct ProgramOptions {
    std::vector<std::pair<std::string, std::string>> setEnv;
    std::vector<std::string> unsetEnv;
    bool unprivileged = false;         // run as "nobody" when the tests run as root
    long maxFileBytes = -1;            // RLIMIT_FSIZE: writes past it fail with EFBIG, as on a full disk
    long maxProcesses = -1;            // RLIMIT_NPROC of the user it runs as: 1, and it can make no thread
    std::vector<std::string> wrapper;  // a program that runs the game (strace ...), or none
};

// The user id the program runs under with `unprivileged`: nobody when root, else the tester.
inline uid_t unprivilegedUid() {
    return ::geteuid() == 0 ? 65534 : ::geteuid();
}

inline ProgramRun runProgram(const std::vector<std::string>& args, const ProgramOptions& o = {}) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        for (auto& [k, v] : o.setEnv) ::setenv(k.c_str(), v.c_str(), 1);
        for (auto& k : o.unsetEnv) ::unsetenv(k.c_str());
        if (o.maxFileBytes >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{static_cast<rlim_t>(o.maxFileBytes), static_cast<rlim_t>(o.maxFileBytes)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        std::vector<char*> argv;
        std::vector<std::string> copy = o.wrapper;
        // Another build of the program may be named, to compare one with another.
        const char* other = std::getenv("ASTROWING_PROGRAM_UNDER_TEST");
        copy.push_back(other && *other ? other : ASTROWING_PROGRAM);
        copy.insert(copy.end(), args.begin(), args.end());
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The program is opened while still root and started from that descriptor: the user it
        // then runs as needs no way into the build folder (a checkout in a private folder).
        int program = -1;
        if (o.unprivileged && ::geteuid() == 0) {
            if (o.wrapper.empty()) program = ::open(argv[0], O_RDONLY | O_CLOEXEC);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
        }
        // Set once the user is switched, so that the switch itself is not held to it.
        if (o.maxProcesses >= 0) {
            rlimit lim{static_cast<rlim_t>(o.maxProcesses), static_cast<rlim_t>(o.maxProcesses)};
            if (::setrlimit(RLIMIT_NPROC, &lim) != 0) ::_exit(125);
        }
        if (program >= 0)
            ::fexecve(program, argv.data(), environ);
        else
            ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ProgramRun run;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        run.errors.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return run;
}
