/*
 * Runs this same program again as a child step and gathers what it reports. runStep forks, sends
 * the child's standard output into a pipe, execs /proc/self/exe with the given arguments, reads
 * the pipe to its end, then waits for the child. Only after a status 0 exit does it split the
 * output into key=value pairs. report is the child's half: it writes one such line and flushes it
 * at once.
 */
#include "bench/child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace cc::bench {

void report(const std::string& key, const std::string& value)
{
    std::cout << key << "=" << value << "\n" << std::flush;
}

StepReport runStep(const std::vector<std::string>& args)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    // The arguments are ready before the fork: the relay's threads may run
    // in this process, and the child does nothing but exec.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    char self[] = "codeconvert-bench";
    argv.push_back(self);
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Both streams are emptied before the fork, so the child does not start with a copy of output
    // still buffered here.
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        // /proc/self/exe is the running program's own file on Linux. When exec fails, _exit(127)
        // ends the child without running this process's exit handlers or flushing its copied
        // buffers.
        execv("/proc/self/exe", argv.data());
        std::fprintf(stderr, "codeconvert-bench: cannot start a step: %s\n", std::strerror(errno));
        _exit(127);
    }
    // Closing the parent's copy of the write end lets read return 0 once the child has exited;
    // left open, the loop below would never see end of file.
    close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            out.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    // The wait is retried when a signal interrupts it; only then is the status known.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Messages name the step by the second argument, or "?" when there are fewer than two.
    std::string step = args.size() > 1 ? args[1] : "?";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the step \"" + step + "\" failed"
                                 + (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                                      : std::string(" (ended by a signal)")));
    StepReport values;
    std::size_t start = 0;
    // Lines without '=' are skipped, and only the first '=' splits: "a=b=c" gives key "a", value
    // "b=c". A repeated key keeps its last value, and a final line without a newline still counts.
    while (start < out.size()) {
        auto end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return values;
}

} // namespace cc::bench
