// Times programs from exec to their first frame: startup_time RUNS -- PROGRAM ARGS... [-- PROGRAM
// ARGS...]. Each program is started RUNS times, the programs taking turns (so that a busy machine
// weighs on all of them alike); a program tells its first frame by writing a byte to the pipe
// whose descriptor is in ASTROWING_FIRST_FRAME_FD. Prints the median and the quartiles of each
// program, and each program's median against the first's. An argument FRESH_DIR stands for a
// new empty folder for each run (made before the clock starts, removed after the run), so that
// every start of the game is a first start.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from fork to the first byte on the pipe; a negative number when the program failed.
double timeOne(std::vector<std::string> command) {
    std::vector<std::string> fresh;
    for (std::string& a : command)
        if (a == "FRESH_DIR") {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "astrowing-start-XXXXXX").string();
            if (!mkdtemp(pattern.data())) return -1.0;
            fresh.push_back(a = pattern);
        }
    struct Remove {
        const std::vector<std::string>& dirs;
        ~Remove() {
            std::error_code ec;
            for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
        }
    } remove{fresh};
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1.0;
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        setenv("ASTROWING_FIRST_FRAME_FD", std::to_string(pipeFds[1]).c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1), dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    double ms = -1.0;
    pollfd p{pipeFds[0], POLLIN, 0};
    char byte;
    if (child > 0 && poll(&p, 1, 20000) == 1 && read(pipeFds[0], &byte, 1) == 1)
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    close(pipeFds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ms = -1.0;
    return ms;
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[2]) != "--") {
        std::fprintf(stderr, "usage: startup_time RUNS -- PROGRAM ARGS... [-- PROGRAM ARGS...]\n");
        return 2;
    }
    int runs = std::atoi(argv[1]);
    if (runs < 1 || runs > 10000) {
        std::fprintf(stderr, "startup_time: RUNS must be 1 to 10000\n");
        return 2;
    }
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            commands.emplace_back();
        } else {
            commands.back().push_back(argv[i]);
        }
    }
    for (const auto& c : commands)
        if (c.empty()) {
            std::fprintf(stderr, "startup_time: an empty program after --\n");
            return 2;
        }
    std::vector<std::vector<double>> times(commands.size());
    for (int r = 0; r < runs; ++r)
        for (size_t c = 0; c < commands.size(); ++c) {
            double ms = timeOne(commands[c]);
            if (ms < 0.0) {
                std::fprintf(stderr, "startup_time: %s failed or showed no first frame\n",
                             commands[c][0].c_str());
                return 1;
            }
            times[c].push_back(ms);
        }
    double floor = quantile(times[0], 0.5);
    for (size_t c = 0; c < commands.size(); ++c) {
        double median = quantile(times[c], 0.5);
        std::printf("%-40s median %7.2f ms  quartiles %7.2f .. %7.2f ms  %5.2f x the first\n",
                    commands[c][0].c_str(), median, quantile(times[c], 0.25), quantile(times[c], 0.75),
                    median / floor);
    }
    return 0;
}
