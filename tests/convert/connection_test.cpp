// Opening the connection: a server that never answers cannot hold the
// window for minutes.

#include "tests/support/engine_fixture.h"

#include <chrono>

#ifndef _WIN32
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace cc::test {
namespace {

using ConnectionTest = EngineTest;

#ifndef _WIN32
// A loopback port that accepts connections (the kernel completes them) but
// never says a word.
class SilentListener {
public:
    SilentListener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(ConnectionTest, AServerThatNeverAnswersFailsWithinTheLoginTimeout)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has no server";
    SilentListener silent;
    EXPECT_EQ(converter.Database.LoginTimeoutSeconds, 15u);
    converter.Database.LoginTimeoutSeconds = 2; // the same bound, shorter for the test
    converter.Database.DataSource = bench.dsn;
    converter.Database.UserName = "sa";
    converter.Database.Attributes = {"Port=" + std::to_string(silent.port())};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(converter.Database.connect(), EODBC);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
    EXPECT_FALSE(converter.Database.connected());
}
#endif

} // namespace
} // namespace cc::test
