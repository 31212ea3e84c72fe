#include "bench/cli_peak.h"

#include "bench/peak_memory.h"
#include "bench/stopwatch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace cc::bench {

const std::vector<std::string>& cliModes()
{
    static const std::vector<std::string> modes = {"dry-run", "scan", "protect"};
    return modes;
}

namespace {

std::vector<std::string> arguments(const Engine& engine, const std::string& mode, const std::string& table,
                                   const std::string& journal)
{
    if (mode == "undo")
        return {"--undo", journal};
    std::vector<std::string> args = {"--dsn", engine.quickDsn, "--user", "sa", "--table", table};
    if (mode == "run")
        args.insert(args.end(), {"--journal", journal});
    else if (mode == "dry-run")
        args.push_back("--dry-run");
    else if (mode == "scan")
        args.insert(args.end(), {"--scan", "--no-dictionaries"});
    else if (mode == "protect")
        args.insert(args.end(), {"--dry-run", "--protect", "markup"});
    else
        throw std::invalid_argument("unknown mode of the command-line runner \"" + mode + "\"");
    return args;
}

} // namespace

CliPeak runCli(const Engine& engine, const std::string& mode, const std::string& table, const std::string& journal)
{
    std::vector<std::string> args = {CODECONVERT_CLI_PROGRAM};
    for (auto& a : arguments(engine, mode, table, journal))
        args.push_back(std::move(a));
    // A run's journal is made new, never replaced; the undo's is not kept.
    if (mode == "run")
        std::filesystem::remove(journal);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Its report goes nowhere (a scan's may be long); its errors are ours.
    // No terminal to ask for a password on: the test bench's logins take none.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    CliPeak peak;
    peak.spawnerKb = peakResidentKb();
    const Stopwatch watch;
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error(std::string("cannot start ") + argv[0] + ": " + std::strerror(failed));
    // The kernel keeps a child's peak until it is waited for: ru_maxrss is
    // the only record left once its address space is gone.
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    peak.seconds = watch.wallSeconds();
    peak.peakKb = usage.ru_maxrss;
    if (mode == "undo")
        std::filesystem::remove(journal);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(
            "codeconvert-cli " + mode + " ended "
            + (WIFEXITED(status) ? "with status " + std::to_string(WEXITSTATUS(status)) : std::string("by a signal")));
    return peak;
}

} // namespace cc::bench
