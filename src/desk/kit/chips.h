#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QPushButton;

namespace tillora {

// A row of choice chips: rounded labels of which exactly one is chosen (the
// accent on a tint of it, the others outlined). A click chooses its chip and
// calls onChoose with the label; choosing the chosen one again calls nothing.
// The chips take the new palette at every theme switch.
class DeskChips : public QWidget {
    Q_OBJECT
public:
    DeskChips(const QStringList& labels, const QString& chosen, std::function<void(const QString&)> onChoose,
              QWidget* parent = nullptr);

    const QString& chosen() const { return current; }
    const QStringList& labels() const { return names; }
    // Chooses the chip as a click does (ignored for a label it does not hold).
    void choose(const QString& label);
    QPushButton* chip(const QString& label) const;

private:
    void restyle();

    QStringList names;
    QString current;
    std::function<void(const QString&)> onChoose;
    QList<QPushButton*> buttons;
};

} // namespace tillora
