#pragma once

// What Sales History's list and its open sale's panel both use.

#include "desk/kit/labels.h"
#include "desk/session/perms.h"
#include "store/helpers.h"

#include <QLabel>

namespace tillora::sales_history {


// A wrapping line of the panel.
inline QLabel* line(const QString& text, const QFont& font, const QColor& colour, const char* name, QWidget* parent) {
    QLabel* l = plainLabel(text, font, colour, parent);
    l->setWordWrap(true);
    if (name) l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace tillora::sales_history
