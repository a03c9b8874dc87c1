#pragma once

#include "desk/screen.h"
#include "desk/session/session.h"
#include "office/shift_data.h"

#include <optional>

class QVBoxLayout;

namespace tillora {

class DeskField;
class DeskPage;

// Shift handover: open a shift with a float; while it is open, what it has
// taken (by payment type, cash debts and income, cash expenses and refunds) and the cash
// expected in the drawer; close it with the cash counted, which reads the
// takings once more so every sale up to that moment counts; the newest 30
// closed shifts with their variance. One open shift per business, seen and
// closed by any user.
//
// Parts by object name: "shiftFloat", "shiftOpen", "shiftSummary" (its
// figure lines "shiftLine" with the properties "label" and "amount"),
// "shiftCounted", "shiftNotes", "shiftBadge", "shiftClose", "shiftHistory"
// (one "shiftHistoryCard" per closed shift, badge "shiftHistoryBadge").
class ShiftScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit ShiftScreen(QWidget* parent = nullptr);

    const ShiftView& view() const { return loaded; }
    // The expected cash and the variance of the count typed, as shown.
    double expected() const;
    double variance() const;

    // The buttons' actions.
    void start();
    void end();

protected:
    void load() override;
    void render() override;

private:
    QWidget* summary();
    QWidget* countCard();
    QWidget* history();
    void showBadge();

    std::optional<TlSession> session;
    ShiftView loaded;
    bool read = false;
    bool firstFloatShown = false; // the set-up's opening cash put in the float once
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    // The typed fields outlive every rebuild, so nothing typed is lost.
    DeskField* floatField = nullptr;
    DeskField* countedField = nullptr;
    DeskField* notesField = nullptr;
    QVBoxLayout* badgeRow = nullptr;
};

} // namespace tillora
