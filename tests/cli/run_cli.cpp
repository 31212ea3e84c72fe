/*
 * Starts the built program named by CODECONVERT_CLI in a forked child with standard input from
 * /dev/null, then collects its exit code, ending signal and output. StartedCli owns one child and
 * two temporary files that receive its standard output and error. running(), kill() and wait()
 * share ended_ and status_, so the child is reaped once and its status is kept for wait(). runCli
 * is a StartedCli followed at once by wait(). runCliOnTerminal gives the child a pseudo terminal
 * and reads it until the child closes it.
 */
#include "tests/cli/run_cli.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <csignal>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cc::test {

namespace {

// strerror reads errno when this runs, so call it straight after the failing system call.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// In the child: working folder, environment, then exec; never returns.
[[noreturn]] void exec(const std::vector<std::string>& args, const EnvChanges& env, const std::string& folder = {})
{
    // The child uses _exit, never exceptions or exit(), so the forked copy of the test runs no
    // handlers of its own.
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        _exit(126);
    // Removed before the changes are applied, so only an explicit entry in env can set it.
    unsetenv("CODECONVERT_PASSWORD");
    for (const auto& [name, value] : env) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<char*> argv;
    std::string program = CODECONVERT_CLI;
    argv.push_back(program.data());
    // execv needs non-const char pointers, and args is const, so the child works on copies.
    std::vector<std::string> copies = args;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails.
    _exit(127);
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    return status;
}

void setEnd(CliResult& r, int status)
{
    // A signalled child gives exitCode -1 and its signal, so SIGKILL gives -1 and 9.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

int temporaryFile(std::string& path)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "codeconvert-cli-test-XXXXXX").string();
    // mkstemp fills in the XXXXXX in place, hence the writable buffer and the copy into path.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        fail("mkstemp");
    path = pattern;
    return fd;
}

} // namespace

StartedCli::StartedCli(const std::vector<std::string>& args, const EnvChanges& env, const std::string& workingFolder)
{
    // The files are opened before fork so the child inherits them. The parent closes its copies
    // and later reads them by path.
    const int out = temporaryFile(outPath_);
    const int err = temporaryFile(errPath_);
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        exec(args, env, workingFolder);
    }
    close(out);
    close(err);
    pid_ = pid;
}

StartedCli::~StartedCli()
{
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        waitFor(pid_);
    }
    std::remove(outPath_.c_str());
    std::remove(errPath_.c_str());
}

bool StartedCli::running()
{
    if (ended_)
        return false;
    pid_t done = 0;
    // With WNOHANG this returns 0 while the child runs. The status is stored here, because a
    // second waitpid after reaping would fail.
    while ((done = waitpid(pid_, &status_, WNOHANG)) < 0)
        if (errno != EINTR)
            fail("waitpid");
    ended_ = done == pid_;
    return !ended_;
}

void StartedCli::kill()
{
    // Only sends the signal. The child is reaped later by running(), wait() or the destructor.
    if (!ended_)
        ::kill(pid_, SIGKILL);
}

CliResult StartedCli::wait()
{
    if (!ended_) {
        // Skipped when running() already reaped the child; status_ then holds the status it got.
        status_ = waitFor(pid_);
        ended_ = true;
    }
    CliResult r;
    setEnd(r, status_);
    r.out = readFile(outPath_);
    r.err = readFile(errPath_);
    return r;
}

CliResult runCli(const std::vector<std::string>& args, const EnvChanges& env, const std::string& workingFolder)
{
    return StartedCli(args, env, workingFolder).wait();
}

CliResult runCliOnTerminal(const std::vector<std::string>& args, unsigned short columns,
                           const std::function<bool(const std::string&)>& interruptWhen)
{
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (openpty(&master, &slave, nullptr, nullptr, &size) < 0)
        fail("openpty");
    std::string errPath;
    const int err = temporaryFile(errPath);
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        // Each side closes the other's end of the terminal. Then, once the child exits, read on
        // master fails with EIO and the loop ends, rather than blocking.
        close(master);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(slave, 1);
        dup2(err, 2);
        exec(args, {});
    }
    close(slave);
    close(err);
    CliResult r;
    char buffer[4096];
    bool interrupted = false;
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            r.out.append(buffer, static_cast<std::size_t>(n));
            // The predicate sees all output so far, and at most one SIGINT is sent.
            if (interruptWhen && !interrupted && interruptWhen(r.out)) {
                kill(pid, SIGINT);
                interrupted = true;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EIO once the child has closed the terminal
    }
    close(master);
    // Reaped only after the terminal is drained, so no output is lost.
    setEnd(r, waitFor(pid));
    r.err = readFile(errPath);
    std::remove(errPath.c_str());
    return r;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A missing file throws rather than returning empty text.
    if (!f)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << f.rdbuf();
    return text.str();
}

} // namespace cc::test
