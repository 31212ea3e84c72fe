#pragma once
// A TCP relay on loopback between the benchmark's client and the database
// server that holds back every chunk it reads for a set time in each
// direction: the round trip of a network, on a machine whose kernel cannot
// add one (no netem). Each chunk is stamped when read and sent when its
// time comes, by a thread of its own per direction, so bytes keep their
// order and a large value costs the delay once, not once per chunk.
//
// It counts round trips into a shared counter: a burst from the client
// counts one when it opens the connection or follows bytes from the server.

#include "bench/shared_counter.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cc::bench {

class Relay {
public:
    // Listens on a free port of 127.0.0.1 and forwards each connection to
    // host:port with `oneWay` delay each way. Throws std::runtime_error
    // when it cannot listen.
    Relay(const std::string& host, int port, std::chrono::microseconds oneWay, SharedCounter& roundTrips);
    // Ends every connection still open and waits for its threads.
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    int port() const { return port_; }

    struct Link; // one relayed connection

private:
    void acceptConnections();
    void reapFinished();

    std::string host_;
    int upstreamPort_;
    std::chrono::microseconds oneWay_;
    SharedCounter& roundTrips_;
    int listener_ = -1;
    int port_ = 0;
    std::mutex linksMutex_;
    std::vector<std::unique_ptr<Link>> links_;
    std::thread acceptor_;
};

} // namespace cc::bench
