// The runner against PostgreSQL's driver where no database answers: a
// server that accepts connections but never answers, and a port where
// nobody listens. The driver is registered as "SQL Server" in a
// configuration of the test's own; no server of the test bench is needed.

#include "tests/cli/json_reader.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cc::test {
namespace {

// A loopback port that accepts connections and never says a word.
class MuteServer {
public:
    MuteServer()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length))
            throw std::runtime_error("cannot listen on loopback");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{socket_, POLLIN, 0};
                if (::poll(&p, 1, 100) > 0) {
                    const int client = ::accept(socket_, nullptr, nullptr);
                    if (client >= 0)
                        clients_.push_back(client);
                }
            }
        });
    }
    ~MuteServer()
    {
        stop_ = true;
        thread_.join();
        for (int c : clients_)
            ::close(c);
        ::close(socket_);
    }
    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> clients_;
    std::thread thread_;
};

// A loopback port where nobody listens (one that was free a moment ago).
int closedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class CliConnect : public ::testing::Test {
protected:
    MuteServer mute;
    TempFolder dir;
    EnvChanges env;

    void SetUp() override
    {
        writeFile(dir.file("odbcinst.ini"), "[SQL Server]\nDriver=psqlodbca.so\n");
        auto source = [](const std::string& name, int port) {
            return "[" + name + "]\nDriver=SQL Server\nServername=127.0.0.1\nPort=" + std::to_string(port)
                   + "\nDatabase=w1250\nSSLmode=disable\n\n";
        };
        writeFile(dir.file("odbc.ini"), source("Mute", mute.port()) + source("Closed", closedPort()));
        writeFile(dir.file("odbc-user.ini"), "");
        env = {{"ODBCSYSINI", dir.path()}, {"ODBCINI", dir.file("odbc-user.ini")}};
    }
};

// The user guide promises that a connection attempt gives up after 15 seconds.
// The run and the table listing each try once: they stop within one login
// timeout, never two.
TEST_F(CliConnect, AServerThatNeverAnswersCostsOneLoginTimeout)
{
    CliResult listed;
    double listedSeconds = 0;
    std::thread listing([&] {
        const auto began = std::chrono::steady_clock::now();
        listed = runCli({"--dsn", "Mute", "--list-tables"}, env);
        listedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    });
    const auto began = std::chrono::steady_clock::now();
    const auto run = runCli({"--dsn", "Mute", "--report", dir.file("r.json")}, env);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    listing.join();

    for (const auto& [r, s] : {std::pair{run, seconds}, std::pair{listed, listedSeconds}}) {
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_GE(s, 14.0) << "it did not wait for the server";
        EXPECT_LT(s, 25.0) << "it tried to connect more than once";
        EXPECT_EQ(lines(r.err).at(0), "connection to server at \"127.0.0.1\", port " + std::to_string(mute.port())
                                          + " failed: timeout expired.");
    }
    const auto report = parseJson(readFile(dir.file("r.json")));
    EXPECT_EQ(report.at("failure").at("message"), lines(run.err).at(0));
}

// PostgreSQL's driver ends its messages with a line end: shown on their own
// lines, without an empty or a stray line after them.
TEST_F(CliConnect, ConnectionErrorsShowWithoutStrayLines)
{
    const auto r = runCli({"--dsn", "Closed", "--report", dir.file("r.json")}, env);
    EXPECT_EQ(r.exitCode, 1);
    const auto shown = lines(r.err);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].rfind("connection to server at \"127.0.0.1\", port ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    for (const auto& line : shown) {
        EXPECT_FALSE(line.empty()) << r.err;
        EXPECT_NE(line, ";") << r.err;
        EXPECT_NE(line.back(), ' ') << r.err;
    }
    const auto message = parseJson(readFile(dir.file("r.json"))).at("failure").at("message").get<std::string>();
    EXPECT_EQ(message + "\n", r.err);
    EXPECT_NE(message.back(), '\n');
}

// Killed while it connects, the run has made its report's file but not put
// it in place: the earlier report stays whole.
TEST_F(CliConnect, ARunKilledBeforeItsReportIsWrittenLeavesTheEarlierReportWhole)
{
    const std::string path = dir.file("r.json");
    const std::string earlier = "{\"result\": \"done\"}\n";
    writeFile(path, earlier);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("ODBCSYSINI", dir.path().c_str(), 1);
        setenv("ODBCINI", dir.file("odbc-user.ini").c_str(), 1);
        execl(CODECONVERT_CLI_PROGRAM, CODECONVERT_CLI_PROGRAM, "--dsn", "Mute", "--report", path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    EXPECT_EQ(readFile(path), earlier);

    // The same run to its end replaces it.
    const auto r = runCli({"--dsn", "Closed", "--report", path}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(parseJson(readFile(path)).at("result"), "failed");
}

} // namespace
} // namespace cc::test
