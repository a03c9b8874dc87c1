#pragma once

// The customer display: a small web server inside the program whose page a
// second screen or a tablet opens in a browser. The till pushes the state of
// the sale into it; the page polls "/state" and redraws.
//
// It answers GET and HEAD only, refuses a Host header that is not this
// machine (so a page of another site cannot read it through a rebound name),
// listens on loopback unless the network option is on, and its page builds
// every text from data as text, never as markup.
//
// No client can hold up the till or use up the program's files: the server
// runs on a thread of its own, reads at most a request line and headers of
// a fixed size (a request that would send a body is refused before any of
// it is read), closes a connection a few seconds after it opened whatever
// it is doing, and keeps a fixed number of connections open at once (and a
// smaller one from any one address, with room kept for this computer's own
// page), refusing the others as they arrive.

#include "store/json.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tillora {

class DisplayServer;
class DisplayFeed;

// What the display's server allows a connection.
struct DisplayLimits {
    // The request line and headers, in bytes: past this the request is
    // refused (431) and the connection closed.
    int headBytes = 8 * 1024;
    // A connection ends this long after it opened, answered or not: a slow
    // or idle client gets no more.
    int deadlineMs = 5000;
    // Connections open at once; one more is refused (503) and closed at once.
    int connections = 64;
    // Connections open at once from one address: a device that reconnects as
    // fast as it is closed holds no more than these.
    int perAddress = 8;
    // Of the connections above, these are kept for this computer's own page
    // (127.0.0.1 or ::1): other addresses together never take them, so the
    // display on this computer still gets its state.
    int keptForPage = 2;
};

// Counts kept by the running server (all zero when none runs).
struct DisplayStats {
    int open = 0;            // connections open now
    int64_t answered = 0;    // requests answered 200
    int64_t refused = 0;     // connections refused for the connection cap
    int64_t rejected = 0;    // requests refused (headers too large, a body, bad request, method, host)
    int64_t timedOut = 0;    // connections closed at their deadline before an answer
};

class CustomerDisplay {
public:
    // The first port tried; when it is taken the next ones up to
    // kPort + kPortCount - 1 are tried in turn.
    static constexpr uint16_t kPort = 8765;
    static constexpr uint16_t kPortCount = 10;

    static CustomerDisplay& instance();
    // Stops the server and puts the state and the limits back (tests).
    static void reset();
    // The limits of the servers started from now on (tests).
    static void setLimitsForTests(const DisplayLimits& limits);

    // Stops a running server, then listens on every IPv4 interface (`lan`)
    // or the IPv4 loopback only, on the first free port from kPort on, or
    // on `port` alone when one is given (0: one the system picks). None once
    // it listens, else "Could not start the customer display on port <port>:
    // " (or "on ports <first> to <last>: ") and the error, which lastError()
    // keeps until the next start or stop; never raises.
    std::optional<QString> start(bool lan, std::optional<uint16_t> port = std::nullopt);
    // Closes the server and every connection at once (nothing when none runs).
    void stop();
    bool running() const;
    // The port it listens on, 0 when stopped.
    uint16_t port() const;
    // Why the last start failed, while no start or stop came after it.
    const std::optional<QString>& lastError() const { return failure; }
    // Who held the usual port kPort when the last start could not take it:
    // another copy of this program (its display answered there), another
    // program, or nobody (the display is on kPort, stopped, or was started
    // on a port of the caller's choosing).
    enum class PortHolder { none, tillora, other };
    PortHolder usualPortHolder() const { return holder; }
    DisplayStats stats() const;

    // Replaces the state by a copy of `state` with "pharmacy" and "at" (now,
    // ms since 1970 UTC) set. Works whether or not the server runs.
    Json show(const Json& state);
    // The state as "/state" answers it.
    Json current() const;

    // The name on the page. Set it before start() (which hands it to the
    // server); show() hands it over again.
    QString pharmacy = QStringLiteral("Tillora");

    ~CustomerDisplay();

private:
    CustomerDisplay();
    // Hands the state as "/state" answers it to the server's thread.
    void publish();

    Json state;
    std::shared_ptr<DisplayFeed> feed;
    std::unique_ptr<DisplayServer> server;
    std::optional<QString> failure;
    PortHolder holder = PortHolder::none;
};

// The display page: one self-contained HTML document.
QByteArray customerDisplayPage();
// The page's content security policy (the inline script and style by hash).
QByteArray customerDisplayPolicy();

} // namespace tillora
