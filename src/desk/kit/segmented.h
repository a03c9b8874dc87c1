#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace tillora {

// A segmented switch: two or more joined buttons of which one is on (filled
// in the accent). A click on another segment turns it on and calls onSwitch
// with its index. The labels are English, shown in the desk's language (and
// following a change of it); the colours follow a theme switch.
class DeskSegmented : public QWidget {
    Q_OBJECT
public:
    DeskSegmented(const QStringList& labels, int current, std::function<void(int)> onSwitch, QWidget* parent = nullptr);

    int current() const { return index; }
    // Turns the segment on as a click does.
    void setCurrent(int segment);
    QPushButton* segment(int i) const { return buttons.value(i); }

private:
    void restyle();
    void fitWidths();

    int index = 0;
    std::function<void(int)> onSwitch;
    QList<QPushButton*> buttons;
};

} // namespace tillora
