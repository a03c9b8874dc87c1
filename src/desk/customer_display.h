#pragma once

// The customer display: a small web server inside the program whose page a
// second screen or a tablet opens in a browser. The till pushes the state of
// the sale into it; the page polls "/state" and redraws.
//
// It answers GET and HEAD only, refuses a Host header that is not this
// machine (so a page of another site cannot read it through a rebound name),
// listens on loopback unless the network option is on, and its page builds
// every text from data as text, never as markup.

#include "store/json.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tillora {

class DisplayServer;

class CustomerDisplay {
public:
    static constexpr uint16_t kPort = 8765;

    static CustomerDisplay& instance();
    // Stops the server and puts the state back (tests).
    static void reset();

    // Stops a running server, then listens on every IPv4 interface (`lan`)
    // or the IPv4 loopback only. None once it listens, else "Could not start
    // the customer display on port <port>: " and the error; never raises.
    std::optional<QString> start(bool lan, uint16_t port = kPort);
    // Closes the server at once (nothing when none runs).
    void stop();
    bool running() const;
    // The port it listens on, 0 when stopped.
    uint16_t port() const;

    // Replaces the state by a copy of `state` with "pharmacy" and "at" (now,
    // ms since 1970 UTC) set. Works whether or not the server runs.
    Json show(const Json& state);
    // The state as "/state" answers it.
    Json current() const;

    QString pharmacy = QStringLiteral("Tillora");

    ~CustomerDisplay();

private:
    CustomerDisplay();
    Json state;
    std::unique_ptr<DisplayServer> server;
};

// The display page: one self-contained HTML document.
QByteArray customerDisplayPage();
// The page's content security policy (the inline script and style by hash).
QByteArray customerDisplayPolicy();

} // namespace tillora
