#pragma once

#include "desk/screen.h"
#include "pharmacy/register_screen.h"
#include "pharmacy/registers.h"

class QVBoxLayout;

namespace tillora {

// The register screen of a module id ("rx", "controlled", "clinic", "adr",
// "insurance", "refills", "fridge") with its badges, figures and buttons;
// none for any other id.
RegisterScreen* makeRegisterScreen(const QString& moduleId, QWidget* parent = nullptr);

// The look of each register beyond its data (see RegisterLook).
RegisterLook controlledLook();
RegisterLook adverseReactionsLook();
RegisterLook insuranceLook();
RegisterLook refillsLook();
RegisterLook fridgeLook();

// Find Alternatives: "Choose a medicine" opens the medicine picker; then the
// medicine with its generic name and the other medicines in stock with that
// generic name, cheapest first.
//
// Parts by object name: "alternativesChoose", "alternativesChosen",
// "alternativesNone", "alternativesRow", "alternativesNote".
class AlternativesScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit AlternativesScreen(QWidget* parent = nullptr);

    const Alternatives& result() const { return found; }
    // Runs the picker, then shows what it found.
    void pick();
    // Shows the alternatives of a product once they are read (on a worker).
    void choose(int64_t productId);
    bool choosing() const { return readRunning; }

protected:
    void load() override;
    void render() override;

private:
    std::optional<TlSession> session;
    bool chosen = false;
    Alternatives found;
    DeskRuns runs;
    bool readRunning = false;
    // The page shows before any medicine is chosen, so a failed read is told
    // in a toast over it (as though one had landed), never the failed page.
    bool readLanded = true;
    QVBoxLayout* list = nullptr;
};

} // namespace tillora
