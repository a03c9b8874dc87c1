#pragma once

// The till's small assistants on screen: the customer panel under the
// customer field, the pack picker of the pack dialog, and the dialogs that
// answer the add flow's questions (the allergy warning among them).

#include "till/till_ask.h"

#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tillora {

// What the panel shows of a customer.
struct PanelData {
    QString allergies;
    QString conditions;
    double points = 0;      // loyalty balance
    bool loyaltyOn = false;
    double pointValue = 1;  // shillings a point is worth
    double creditLimit = 0;
    double due = 0;
};
// The customer's panel data; none when the customer is not the business's.
std::optional<PanelData> loadPanelData(int64_t partyId);
// Whether an allergies text is worth showing (not empty, "none" or "nil").
bool showsAllergies(const QString& allergies);

// Allergies, conditions, credit left and points of the chosen customer, with
// "Use points". Takes no space while there is nothing to show.
class TillCustomerPanel : public QFrame {
    Q_OBJECT
public:
    explicit TillCustomerPanel(QWidget* parent = nullptr);

    // The till's test of a shilling value (no more than the sale total) and
    // its action (add it to the bill discount).
    std::function<bool(double)> canApply;
    std::function<void(double)> onApply;

    std::optional<int64_t> partyId() const { return party; }
    // Another customer (none: no panel). The pending redemption is cleared
    // and the data read again.
    void setPartyId(std::optional<int64_t> id);
    const std::optional<PanelData>& data() const { return loaded; }
    QPushButton* usePointsButton() const { return useButton; }
    // "Use points": asks the number of points and applies their value.
    void usePoints();
    // Draws the panel again (after a redemption or a sale).
    void redraw();

private:
    std::optional<int64_t> party;
    std::optional<PanelData> loaded;
    QVBoxLayout* rows = nullptr;
    QPushButton* useButton = nullptr;
};

// Sell a medicine by one of its packs: chips "Single units" and one per pack,
// and the number of packs; reports smallest units and the price of one.
class PackPicker : public QWidget {
    Q_OBJECT
public:
    PackPicker(int64_t productId, QWidget* parent = nullptr);

    // Called with (units, unit price), or none and none when no pack is chosen.
    std::function<void(std::optional<double>, std::optional<double>)> onPicked;

    // Reads the packs (on first show; tests may call it).
    void load();
    const std::vector<Json>& packs() const { return packRows; }
    // Chooses a pack by its index in packs(), or single units with none.
    void choose(std::optional<size_t> index);
    QLineEdit* howMany() const { return qtyField; }
    QList<QPushButton*> chips() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void emitPicked();
    void fitChips();
    void focusHowMany();

    int64_t product;
    bool loadedOnce = false;
    std::vector<Json> packRows;
    std::optional<size_t> chosen;
    QButtonGroup* group = nullptr;
    QWidget* chipRow = nullptr;
    QLabel* qtyLabel = nullptr;
    QLineEdit* qtyField = nullptr;
};

// The add flow's questions as the till's dialogs.
class TillDialogs final : public TillAsk {
public:
    explicit TillDialogs(QWidget* context) : view(context) {}
    bool shown() const override;
    bool confirmAllergy(const QString& customerName, const QStringList& hits, const QString& productName,
                        const QString& generic) override;
    bool confirmUnchecked(const QString& customerName, const QString& productName) override;
    std::optional<double> askPrice(const QString& title, const QString& hint) override;
    std::optional<PackChoice> choosePack(const TillLine& line, const std::vector<Json>& packs) override;
    std::optional<Json> chooseAlternative(const QString& title, const QString& lead,
                                          const std::vector<Json>& rows) override;
    void toast(const QString& text, bool red) override;

private:
    QWidget* view;
};

// The text of the allergy warning.
QString allergyWarningText(const QString& customerName, const QStringList& hits, const QString& productName,
                           const QString& generic);

} // namespace tillora
