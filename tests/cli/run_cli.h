#pragma once
// Runs the built codeconvert-cli as its own process, as an administrator
// would: arguments, environment, standard input from /dev/null.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cc::test {

struct CliResult {
    int exitCode = -1; // -1: ended by a signal
    int signal = 0;    // the signal that ended it, if one did
    std::string out;   // standard output
    std::string err;   // standard error
};

// Environment changes for the child: a value sets the variable, no value
// removes it. CODECONVERT_PASSWORD is always removed unless set here.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// workingFolder: the child's current folder (the test's own when empty).
CliResult runCli(const std::vector<std::string>& args, const EnvChanges& env = {},
                 const std::string& workingFolder = {});

// codeconvert-cli started without waiting for it, for a test that stops it
// from outside at a moment of its choosing. Output goes to temporary files
// that wait() reads. A child still running at destruction is killed.
class StartedCli {
public:
    explicit StartedCli(const std::vector<std::string>& args, const EnvChanges& env = {},
                        const std::string& workingFolder = {});
    ~StartedCli();
    StartedCli(const StartedCli&) = delete;
    StartedCli& operator=(const StartedCli&) = delete;

    // Whether it has not ended yet (an ended child is reaped here).
    bool running();
    // SIGKILL: no handler, no clean-up, as a crash or a power cut would end it.
    void kill();
    // Waits for the end; its exit code or signal and its output.
    CliResult wait();

private:
    int pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string outPath_, errPath_;
};

// The same with standard output on a pseudo terminal `columns` wide: `out`
// is what the terminal received. When interruptWhen says yes to the output
// so far, the program gets one SIGINT (as from Ctrl-C).
CliResult runCliOnTerminal(const std::vector<std::string>& args, unsigned short columns = 100,
                           const std::function<bool(const std::string&)>& interruptWhen = {});

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

} // namespace cc::test
