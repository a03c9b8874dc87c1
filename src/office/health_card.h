#pragma once

#include "office/parties_data.h"

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tillora {

// The patient details kept on a customer, for a screen to place inside its
// own: allergies with a warning, the other details that are filled in, and
// "Medical history", which opens the history as a page. Reads once when
// made; takes no space until then or when there is no such customer.
// Parts by object name: "healthAllergies" (the warning line), "healthLine"
// (each detail), "healthHistory" (the button).
class CustomerHealthCard : public QWidget {
    Q_OBJECT
public:
    CustomerHealthCard(int64_t partyId, const QString& name, const std::optional<QString>& phone,
                       QWidget* parent = nullptr);
    const std::optional<Json>& row() const { return party; }
    bool warning() const;
    void openHistory();

private:
    void build();

    int64_t partyId;
    QString name;
    std::optional<QString> phone;
    std::optional<Json> party;
};

// Everything recorded about a customer: prescriptions, adverse reactions and
// clinic services from the registers, then the medicines bought, each as a
// card. Reads once when made. Cards by object name: "historyRx",
// "historyReaction", "historyService", "historyPurchase"; "historyNothing"
// when all are empty.
class CustomerMedicalHistory : public QWidget {
    Q_OBJECT
public:
    CustomerMedicalHistory(int64_t partyId, const QString& name, const std::optional<QString>& phone,
                           QWidget* parent = nullptr);
    const MedicalHistory& history() const { return loaded; }

private:
    MedicalHistory loaded;
};

} // namespace tillora
