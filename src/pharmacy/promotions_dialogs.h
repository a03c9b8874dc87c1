#pragma once

#include "desk/selling/promos.h"

#include <optional>

class QWidget;

namespace tillora {

// The promotion editor: asks for the right "price_change" first (a manager's
// PIN for staff without it), then the form. A new promotion (none) or the
// given one. True when a promotion was stored.
bool editPromotion(QWidget* context, const std::optional<Promo>& promo);

} // namespace tillora
