#pragma once

#include "store/json.h"

class QWidget;

namespace tillora {

// The payment dialog of a party (a row with at least id, name and type):
// the amount, prefilled with the balance, spread over the unpaid invoices
// oldest first and the rest on the opening balance, recorded whole in one
// request. True when a payment was saved (the data tick raised and "Payment
// recorded." shown); false when cancelled or the caller was gone.
// Fields by name: "payAmount", "payType".
bool recordPayment(QWidget* context, const Json& party);

// The party form, for a new party (null) or the row; true when the store
// took it. Fields by name: "party_" + the field's column ("party_name",
// "party_phone", ...), "partyCreditLimit", "partyOpening", "partyLevel",
// "partySex".
bool editParty(QWidget* context, bool suppliers, const Json& party);

// The collection dialog of an unpaid walk-in receipt; true when collected.
// Fields by name: "collectAmount", "collectType".
bool collectOnReceipt(QWidget* context, const Json& receipt);

} // namespace tillora
