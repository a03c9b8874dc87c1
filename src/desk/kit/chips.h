#pragma once

#include <QLayout>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QPushButton;

namespace tillora {

// A row of choice chips: rounded labels of which exactly one is chosen (the
// accent on a tint of it, the others outlined). A click chooses its chip and
// calls onChoose with the label; choosing the chosen one again calls nothing.
// The chips take the new palette at every theme switch, and their labels
// (English, shown in the desk's language) follow a change of the language.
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

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QStringList names;
    QString current;
    std::function<void(const QString&)> onChoose;
    QList<QPushButton*> buttons;
};

// A row of chips (or any widgets) at their own widths, left to right, that
// goes on onto a further line where the next one would pass the right edge,
// so no chip is squeezed below its text and none lies over another. A chip
// wider than a whole line gets the line's width (its owner cuts its text).
// Its height follows its width (heightForWidth), so a dialog opens tall
// enough for every line.
class DeskFlowLayout : public QLayout {
public:
    explicit DeskFlowLayout(QWidget* parent = nullptr, int gap = 8, int lineGap = 8);
    ~DeskFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items.size()); }
    QLayoutItem* itemAt(int index) const override { return items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (moving them only when `apply`); gives
    // the height used.
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items;
    int gap;
    int lineGap;
};

} // namespace tillora
