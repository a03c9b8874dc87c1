#pragma once

#include <QAbstractButton>

#include <functional>

namespace tillora {

// An on/off switch: a rounded track (the accent colour when on, the border
// colour when off) with a white knob that sits right when on. A click or
// Space asks the gate, when one is set, with the position wanted; the switch
// moves only when the gate agrees, so a setting that could not be saved never
// shows as changed. Without a gate it moves at once. toggled() follows every
// move, setChecked() included.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 44;
    static constexpr int kHeight = 24;

    explicit ToggleSwitch(QWidget* parent = nullptr);

    // Asked with the position a click wants; true lets the switch move.
    void setGate(std::function<bool(bool wanted)> gate);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::function<bool(bool)> gateFn;
};

} // namespace tillora
