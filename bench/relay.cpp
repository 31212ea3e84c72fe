/*
 * A loopback TCP relay that delays each direction of every connection it forwards. The constructor
 * binds a kernel-chosen port and starts an acceptor thread; for each client, the acceptor dials
 * the upstream server and wraps both sockets in a Link. Each Link runs four threads: per
 * direction, a reader that stamps every chunk with its due time and queues it, and a writer that
 * pops, sleeps until that time and sends. Readers also count round trips into the shared counter.
 * A Link is reaped once both writers are done, and destroying the Relay ends any still open.
 */
#include "bench/relay.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace cc::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Size of one read; a larger burst is read as several chunks, each stamped at its own read time,
// so their delays overlap.
constexpr std::size_t kChunk = 65536;

// due is the read time plus the one-way delay; due times in a queue rise in push order, so the
// writer never waits on one chunk past a later one's time.
struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes; // empty: the sender has closed its side
};

// One direction: what was read, waiting for its time.
class Queue {
public:
    void push(Chunk chunk)
    {
        {
            std::lock_guard lock(mutex_);
            chunks_.push_back(std::move(chunk));
        }
        ready_.notify_one();
    }
    // Blocks until a chunk is queued; the deque keeps the order in which the reader pushed.
    Chunk pop()
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !chunks_.empty(); });
        Chunk chunk = std::move(chunks_.front());
        chunks_.pop_front();
        return chunk;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> chunks_;
};

// Loops over partial sends and retries EINTR; MSG_NOSIGNAL turns a closed peer into a failed send
// rather than SIGPIPE. Returns false on any error or a zero-byte send.
bool sendAll(int fd, const std::vector<char>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void noDelay(int fd)
{
    // The relay adds its own delay only: no waiting for more bytes to send.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Tries each resolved address in turn until one connects; returns -1 when resolution fails or no
// address connects.
int connectTo(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// Reads errno when called, so it must be built before any call that could change errno, as the
// constructor does before close().
std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error("relay: " + what + ": " + std::strerror(errno));
}

} // namespace

// The constructor body runs after every member, threads last, is initialised, so the four threads
// see ready queues, delay, counter and flag.
struct Relay::Link {
    Link(int clientFd, int serverFd, std::chrono::microseconds oneWay, SharedCounter& roundTrips)
        : client(clientFd),
          server(serverFd),
          delay(oneWay),
          counter(roundTrips)
    {
        threads.emplace_back([this] { read(client, toServer, true); });
        threads.emplace_back([this] { write(toServer, server, client); });
        threads.emplace_back([this] { read(server, toClient, false); });
        threads.emplace_back([this] { write(toClient, client, server); });
    }
    // After the joins no thread touches the descriptors, so closing them only then keeps a thread
    // from using a closed or reused descriptor.
    ~Link()
    {
        // Wakes readers still waiting; each then passes the end on to its writer.
        shutdown(client, SHUT_RDWR);
        shutdown(server, SHUT_RDWR);
        for (auto& t : threads)
            t.join();
        close(client);
        close(server);
    }

    void read(int from, Queue& queue, bool fromClient)
    {
        std::vector<char> buffer(kChunk);
        for (;;) {
            const ssize_t n = recv(from, buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            const Clock::time_point due = Clock::now() + delay;
            if (fromClient) {
                // Counts only the first client read after server bytes: a query read in two pieces
                // counts 1; the next query, after a reply, counts 2.
                if (serverSpokeLast.exchange(false))
                    counter.add(1);
            } else {
                serverSpokeLast.store(true);
            }
            queue.push({due, std::vector<char>(buffer.begin(), buffer.begin() + n)});
        }
        // The end marker gets a due time too, so the far side is shut only after the last real
        // chunk has been sent.
        queue.push({Clock::now() + delay, {}});
    }

    void write(Queue& queue, int to, int from)
    {
        // Wakes at the chunk's time, not up to the default 50 us later.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        for (;;) {
            Chunk chunk = queue.pop();
            std::this_thread::sleep_until(chunk.due);
            if (chunk.bytes.empty()) {
                shutdown(to, SHUT_WR);
                break;
            }
            if (!sendAll(to, chunk.bytes)) {
                // The receiver is gone: stop reading what was meant for it
                // and drain the queue to its end.
                shutdown(from, SHUT_RD);
                // The reader, no longer able to read after SHUT_RD, pushes its end marker, which
                // ends this loop.
                while (!queue.pop().bytes.empty()) {
                }
                break;
            }
        }
        // Both writers reaching here, value 2, marks the Link for reapFinished.
        finished.fetch_add(1);
    }

    int client, server;
    std::chrono::microseconds delay;
    SharedCounter& counter;
    // A new connection's first burst from the client is a round trip too.
    std::atomic<bool> serverSpokeLast{true};
    Queue toServer, toClient;
    std::atomic<int> finished{0}; // writers done
    std::vector<std::thread> threads;
};

Relay::Relay(const std::string& host, int port, std::chrono::microseconds oneWay, SharedCounter& roundTrips)
    : host_(host),
      upstreamPort_(port),
      oneWay_(oneWay),
      roundTrips_(roundTrips)
{
    // Port 0 in the bind below lets the kernel choose a free port; getsockname reads it back into
    // port_.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throw systemError("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0
        || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const auto error = systemError("listening on 127.0.0.1");
        close(listener_);
        throw error;
    }
    port_ = ntohs(address.sin_port);
    // Started last, once port_ is set and the listener is listening.
    acceptor_ = std::thread([this] { acceptConnections(); });
}

Relay::~Relay()
{
    // On Linux this wakes the accept() waiting on it.
    shutdown(listener_, SHUT_RDWR);
    // Joining first means no Link can be added while links_ is cleared; clearing destroys each
    // Link, which joins its threads.
    acceptor_.join();
    close(listener_);
    std::lock_guard lock(linksMutex_);
    links_.clear();
}

void Relay::acceptConnections()
{
    for (;;) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Any other error, the destructor's shutdown among them, ends the acceptor.
            return; // shut down
        }
        const int server = connectTo(host_, upstreamPort_);
        if (server < 0) {
            // The client sees its connection closed, as with a server that is down.
            close(client);
            continue;
        }
        noDelay(client);
        noDelay(server);
        // Called before taking linksMutex_ here, since reapFinished takes the same non-recursive
        // mutex itself.
        reapFinished();
        std::lock_guard lock(linksMutex_);
        links_.push_back(std::make_unique<Link>(client, server, oneWay_, roundTrips_));
    }
}

void Relay::reapFinished()
{
    std::lock_guard lock(linksMutex_);
    std::erase_if(links_, [](const std::unique_ptr<Link>& link) { return link->finished.load() == 2; });
}

} // namespace cc::bench
