#pragma once

#include <QString>

namespace tillora {

// How a payment type's name tells what kind of money it is: one rule for the
// till, the dashboard and the cash-ups, so a type named "Mpesa" or "M-PESA
// Till" counts as M-Pesa everywhere, and only "Cash" is drawer money.
inline bool isCashPayment(const QString& name) { return name.trimmed() == QLatin1String("Cash"); }
inline bool isMpesaPayment(const QString& name) { return name.contains(QLatin1String("pesa"), Qt::CaseInsensitive); }

} // namespace tillora
