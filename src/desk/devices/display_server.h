#pragma once

// The customer display's HTTP server: a small HTTP/1.1 server on a thread of
// its own with its own event loop, so that no client, however slow, large or
// numerous, reaches the UI thread. One request per connection ("Connection:
// close"), as the page's polls come. Used by CustomerDisplay only.

#include "desk/devices/customer_display.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tillora {

// The body "/state" answers: written by the UI thread, read by the server's.
class DisplayFeed {
public:
    void set(const QByteArray& next) {
        std::lock_guard lock(mutex);
        body = next;
    }
    QByteArray get() const {
        std::lock_guard lock(mutex);
        return body; // shares the bytes; the count is atomic
    }

private:
    mutable std::mutex mutex;
    QByteArray body;
};

// The counters behind DisplayStats, written by the server's thread.
struct DisplayCounters {
    std::atomic<int> open{0};
    std::atomic<int64_t> answered{0}, refused{0}, rejected{0}, timedOut{0};
};

class DisplayThread;

class DisplayServer {
public:
    // Starts the thread and listens on the first of `ports` that can be
    // bound (every IPv4 interface when `lan`, else the IPv4 loopback).
    // Returns the server, or none with `error` set to the message.
    static std::unique_ptr<DisplayServer> start(bool lan, const std::vector<uint16_t>& ports, const DisplayLimits& limits,
                                                std::shared_ptr<DisplayFeed> feed, QString& error);
    // Ends the thread; every connection closes with it.
    ~DisplayServer();

    uint16_t port() const { return bound; }
    DisplayStats stats() const;

private:
    DisplayServer() = default;
    std::unique_ptr<DisplayThread> thread;
    std::shared_ptr<DisplayCounters> counters;
    uint16_t bound = 0;
};

} // namespace tillora
