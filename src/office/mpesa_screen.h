#pragma once

#include "desk/screen.h"
#include "desk/session/session.h"
#include "office/mpesa_data.h"

#include <optional>

class QPlainTextEdit;
class QVBoxLayout;

namespace tillora {

class DeskPage;

// M-Pesa matching: the confirmations pasted from the business's phone are
// read, stored once each and tied to the sales they paid for; the stored
// ones are listed (latest 300) with their sale's invoice or "Not matched",
// under three tiles: received today, the till's M-Pesa sales today and the
// listed messages not matched.
//
// Parts by object name: "mpesaReceivedToday", "mpesaSalesToday",
// "mpesaNotMatched" (the tiles), "mpesaPaste", "mpesaRead", "mpesaRow" (one
// per listed message, its badge "mpesaBadge").
class MpesaMatchScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit MpesaMatchScreen(QWidget* parent = nullptr);

    const MpesaView& view() const { return loaded; }
    QPlainTextEdit* pasteField() const { return paste; }
    // The "Read messages" button's action.
    void readPaste();

protected:
    void load() override;
    void render() override;

private:
    QWidget* tiles();
    QWidget* rowCard(const Json& row);

    std::optional<TlSession> session;
    MpesaView loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    QPlainTextEdit* paste = nullptr; // outlives every rebuild
};

} // namespace tillora
