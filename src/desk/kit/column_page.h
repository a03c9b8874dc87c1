#pragma once

#include <QList>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace tillora {

class DeskPage;

// The frame the phone-derived screens share (office and pharmacy): a DeskPage whose body is
// one scrolling column, at most the page's body width.
struct TlColumnPage {
    DeskPage* page = nullptr;
    QVBoxLayout* column = nullptr; // add the cards here, top to bottom
};
TlColumnPage tlColumnPage(const QString& title, const QList<QWidget*>& actions = {});

// A line of a figures card: the translated label on the left, the value on
// the right; object name "figureLine" unless given, with the properties
// "label" and "amount" (the texts shown).
QWidget* figureLine(const QString& label, const QString& value, bool strong = false, QWidget* parent = nullptr);

// A thin rule between the lines of a card.
QWidget* cardRule(QWidget* parent = nullptr);

} // namespace tillora
