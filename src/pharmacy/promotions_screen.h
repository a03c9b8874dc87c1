#pragma once

#include "desk/screen.h"
#include "desk/selling/promos.h"

#include <optional>
#include <vector>

class QVBoxLayout;

namespace tillora {

class DeskGrid;
struct DeskCol;
class DeskPage;

// Promotions: the business's automatic till discounts in stored order, with
// their state today, an on/off switch and a delete button on each row, and
// the editor (new, or a row opened by double-click or Enter). Every change
// asks for the right to change prices; a delete asks first.
//
// Parts by object name: "promosGrid", "promosNew".
class PromotionsScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit PromotionsScreen(QWidget* parent = nullptr);

    const std::vector<Promo>& promos() const { return loaded; }
    DeskGrid* grid() const { return table; }

    // The row actions and the editor, as their buttons run them.
    void edit(const std::optional<Promo>& promo);
    void setActive(const QString& id, bool active);
    void remove(const QString& id);

protected:
    void load() override;
    void render() override;

private:
    std::vector<DeskCol> columns();
    std::optional<Promo> byId(const QString& id) const;
    // Runs a write; whatever it raises is shown, and the list is read again
    // either way, so the rows show what is stored.
    void write(const std::function<void()>& work);

    std::vector<Promo> loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
};

} // namespace tillora
