#include "desk/kit/prompts.h"

#include "desk/formats.h"
#include "desk/kit/fonts.h"
#include "desk/kit/labels.h"
#include "desk/kit/modal.h"
#include "desk/kit/sheet.h"
#include "desk/kit/theme.h"
#include "desk/kit/ui.h"
#include "store/translatable.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tillora {

namespace {

// The frame every prompt shares: title, content, Cancel and a filled button.
struct Prompt {
    DeskSheet dialog;
    QVBoxLayout* layout;
    QPushButton* cancel;
    QPushButton* confirm;

    Prompt(QWidget* context, const QString& title, const QString& confirmLabel)
        : dialog(context ? context->window() : nullptr) {
        dialog.setWindowTitle(tlCaption(context, title));
        layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(24, 20, 24, 18);
        layout->setSpacing(14);
        const DeskTextStyle t = deskTitle(17);
        // A title holding a whole name wraps onto three lines at most, then
        // ends with an ellipsis, whole in its tooltip.
        QLabel* heading = cutLabel(tlCaption(context, title), 3, &dialog);
        heading->setFont(t.font);
        setTextColor(heading, t.color);
        heading->setObjectName(QStringLiteral("promptTitle"));
        layout->addWidget(heading);
        cancel = new QPushButton(tlCaption(context, TLT("Cancel")), &dialog);
        cancel->setObjectName(QStringLiteral("cancel"));
        cancel->setAutoDefault(false);
        confirm = new QPushButton(tlCaption(context, confirmLabel), &dialog);
        confirm->setObjectName(QStringLiteral("confirm"));
        confirm->setProperty("kind", QStringLiteral("filled"));
        confirm->setAutoDefault(false);
        dialog.setDefaultAction(confirm);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    }
    void finish() {
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(8);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        layout->addLayout(buttons);
    }
};

} // namespace

QString tlNumberText(std::optional<double> initial) {
    if (!initial || !std::isfinite(*initial)) return {};
    const double v = *initial;
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> tlReadNumber(const QString& text) {
    // The program's one reading of typed numbers: "12,500" is 12500, and
    // text that is not wholly one number is none.
    return readNumber(text.trimmed());
}

std::optional<double> tlAskNumber(QWidget* context, const QString& title, const QString& hint,
                                  std::optional<double> initial) {
    Prompt prompt(context, title, TLT("Save"));
    auto* input = new QLineEdit(&prompt.dialog);
    input->setObjectName(QStringLiteral("number"));
    input->setText(tlNumberText(initial));
    tlKeepAccessibleName(input, title);
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The field is as wide as its hint (within reason); a hint longer still
    // is cut with an ellipsis and shown whole in the tooltip.
    input->ensurePolished();
    const QFontMetrics fm(input->font());
    const int chrome = std::max(0, input->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x')));
    const int width = std::clamp(fm.horizontalAdvance(hint) + chrome + 8, 320, 480);
    input->setMinimumWidth(width);
    const QString shown = fm.elidedText(hint, Qt::ElideRight, width - chrome - 8);
    input->setPlaceholderText(shown);
    if (shown != hint) input->setToolTip(hint);
    // A field that starts with a number hides its hint: the hint is then its
    // label above it, so the field always says what it asks.
    if (!hint.isEmpty() && !input->text().isEmpty()) {
        QLabel* label = plainLabel(hint, &prompt.dialog);
        label->setObjectName(QStringLiteral("numberLabel"));
        label->setBuddy(input);
        prompt.layout->addWidget(label);
    }
    prompt.layout->addWidget(input);
    prompt.finish();
    input->setFocus(Qt::OtherFocusReason);
    if (DeskModal::exec(prompt.dialog) != QDialog::Accepted) return std::nullopt;
    return tlReadNumber(input->text());
}

std::optional<QString> tlShareExcel(const QString& title, const QStringList& headers,
                                    const std::vector<ExportRow>& rows) {
    return deskExportWorkbook(title, std::nullopt, headers, rows);
}

} // namespace tillora
