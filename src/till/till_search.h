#pragma once

// The till's road from a typed name, a scanned code or a tap to a line in the
// cart: the search box with its pause and its Enter key, the best sellers,
// the customers to choose from, adding a medicine (merge, allergy check,
// batch, price, packs), the alternatives of a medicine out of stock and the
// interaction alerts of the cart. Plain logic: questions go through TillAsk,
// and `changed` asks the screen to rebuild.

#include "desk/worker.h"
#include "store/json.h"
#include "till/till_ask.h"
#include "till/till_money.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tillora {

// One interaction between two medicines of the cart.
struct CartAlert {
    QString severity;
    QString nameA;
    QString nameB;
    QString effect;
    QString advice;
};
// The rows, each with its generic name (member "generic") from its meta.
std::vector<Json> withGenerics(std::vector<Json> rows);
// The interaction rules, given (name, name and generic name) per medicine.
// The program wires the pharmacy's rules in at start.
using InteractionCheck = std::function<std::vector<CartAlert>(const std::vector<std::pair<QString, QString>>&)>;
void setInteractionCheck(InteractionCheck check);
// The check in place (none until the program installs the pharmacy's).
const InteractionCheck& installedInteractionCheck();

class TillSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 160;

    TillSearch(TillSale& sale, TillAsk& ask, QObject* parent = nullptr);

    QString boxText;          // the search box's text as shown
    QString typedPhone;       // a phone typed with no customer chosen
    std::vector<Json> results; // the answer to the box's text
    std::vector<Json> quick;   // best sellers
    std::vector<Json> customers;
    int selected = -1;         // the selected cart line
    bool saleDone = false;     // the customer display still shows a finished sale

    // Every change of the box: the search runs after a pause in typing, on a
    // worker (a connection of its own), and its answer is applied while the
    // box still shows its text.
    void onSearchChanged(const QString& text);
    // The box now shows `text`: its search starts on a worker at once.
    void searchNow(const QString& text);
    // Enter in the box (a scanner types the code and Enter): the medicine of
    // the code at once; for a name, the only match or the first when it has
    // stock, from the list shown for that name or from a search on a worker.
    void onSearchSubmit(const QString& text);
    // An Enter still on its way adds nothing (the cart was cleared meanwhile).
    void dropSubmit() {
        submitRuns.start();
        submitting = false;
    }
    // Replaces the results, unless the box shows other text by now; read
    // here, on the caller's thread.
    void runSearch(const QString& query);
    void loadQuick();
    void loadCustomers();
    // Adds one medicine (a search, best-seller or alternative row).
    void add(const Json& row);
    void choosePack(size_t lineIndex);
    // The same generic in stock, read on a worker; then the choice (or the
    // toast that there is none) while the till is still shown.
    void offerAlternatives(const Json& row);
    bool alternativesPending() const { return findingAlternatives; }
    std::vector<CartAlert> alerts() const;

    // Whether the box's text has a search not answered yet: its pause, or
    // its read on a worker (of the typing or of an Enter).
    bool pausePending() const { return debounce.isActive() || searching || submitting; }

signals:
    void changed();
    void boxCleared();

private:
    QString day() const;
    // The rows of a query, applied to the results while the box shows it.
    std::vector<Json> search(const QString& query);
    // The search of `q` as a read for a worker; none without a session.
    std::function<std::vector<Json>()> searchRead(const QString& q) const;
    void searchOnWorker(const QString& query);
    void submitOnWorker(const QString& query);
    static std::optional<Json> bestOf(const std::vector<Json>& rows);
    // Adds a row Enter found, empties the box and lists the medicines in stock.
    void addSubmitted(const Json& row);

    TillSale& sale;
    TillAsk& ask;
    QTimer debounce;
    QString pending;
    DeskRuns runs; // only the newest search lands
    bool searching = false;
    QString answered; // the text whose answer `results` holds
    DeskRuns submitRuns;
    bool submitting = false;
    bool findingAlternatives = false;
    DeskRuns alternativeRuns;
};

} // namespace tillora
