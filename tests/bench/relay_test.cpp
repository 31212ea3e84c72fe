// The benchmark's relay between a client and a TCP server on loopback:
// it passes every byte unchanged and in order both ways, holds each
// direction back by its delay, counts one round trip per client burst that
// follows the server's answer, and closes a client whose server is down.

#include "bench/relay.h"
#include "bench/shared_counter.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace cc::bench {
namespace {

using namespace std::chrono_literals;

int listenOnLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        ADD_FAILURE() << "cannot listen on loopback";
    port = ntohs(address.sin_port);
    return fd;
}

// A server that answers each request, for one connection: whatever it has
// read up to a newline, sent back once the newline has come.
class EchoServer {
public:
    EchoServer() : listener_(listenOnLoopback(port_))
    {
        thread_ = std::thread([this] {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            std::string pending;
            char buffer[16384];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                pending.append(buffer, static_cast<std::size_t>(n));
                const auto end = pending.rfind('\n');
                if (end == std::string::npos)
                    continue;
                const std::string answer = pending.substr(0, end + 1);
                pending.erase(0, end + 1);
                for (std::size_t sent = 0; sent < answer.size();) {
                    const ssize_t s = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                    if (s <= 0)
                        break;
                    sent += static_cast<std::size_t>(s);
                }
            }
            close(fd);
        });
    }
    ~EchoServer()
    {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }

private:
    int port_ = 0;
    int listener_;
    std::thread thread_;
};

int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

void sendAll(int fd, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        sent += static_cast<std::size_t>(n);
    }
}

// Reads exactly `size` bytes, or what came before the connection closed.
std::string receive(int fd, std::size_t size)
{
    std::string got(size, '\0');
    std::size_t have = 0;
    while (have < size) {
        const ssize_t n = recv(fd, got.data() + have, size - have, 0);
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    got.resize(have);
    return got;
}

struct RelayTest : ::testing::Test {
    EchoServer server;
    SharedCounter roundTrips;
};

TEST_F(RelayTest, PassesEveryByteInOrderBothWays)
{
    Relay relay("127.0.0.1", server.port(), 1ms, roundTrips);
    // Several megabytes of every byte value: many chunks in flight at once.
    std::string payload(3 * 1024 * 1024 + 17, '\0');
    std::mt19937 random(17);
    for (char& c : payload)
        c = static_cast<char>(random());
    payload.back() = '\n';
    const int fd = connectTo(relay.port());
    std::thread writer([&] { sendAll(fd, payload); });
    const std::string echoed = receive(fd, payload.size());
    writer.join();
    EXPECT_TRUE(echoed == payload) << "echoed " << echoed.size() << " of " << payload.size() << " bytes, differing";
    close(fd);
}

TEST_F(RelayTest, CountsAClientBurstAfterTheServersAnswerAsOneRoundTrip)
{
    Relay relay("127.0.0.1", server.port(), 0us, roundTrips);
    const int fd = connectTo(relay.port());
    for (int i = 0; i < 5; ++i) {
        // One request in three sends: still one round trip.
        sendAll(fd, "pi");
        sendAll(fd, "n");
        sendAll(fd, "g" + std::to_string(i) + "\n");
        ASSERT_EQ(receive(fd, 6), "ping" + std::to_string(i) + "\n");
    }
    close(fd);
    EXPECT_EQ(roundTrips.value(), 5);
}

TEST_F(RelayTest, HoldsEachDirectionBackByItsDelay)
{
    Relay relay("127.0.0.1", server.port(), 15ms, roundTrips);
    const int fd = connectTo(relay.port());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) {
        sendAll(fd, "x\n");
        ASSERT_EQ(receive(fd, 2), "x\n");
    }
    // Four round trips of 2 x 15 ms at the least.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4 * 30ms);
    close(fd);
}

TEST_F(RelayTest, AClientWhoseServerIsDownSeesItsConnectionClosed)
{
    int port = 0;
    const int unused = listenOnLoopback(port);
    close(unused); // nobody listens on `port` now
    Relay relay("127.0.0.1", port, 1ms, roundTrips);
    const int fd = connectTo(relay.port());
    char byte = 0;
    EXPECT_LE(recv(fd, &byte, 1, 0), 0);
    close(fd);
}

} // namespace
} // namespace cc::bench
