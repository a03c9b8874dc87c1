#pragma once

#include "desk/screen.h"
#include "desk/kit/grid.h"

class QVBoxLayout;

namespace tillora {

class DeskPage;

// Purchase orders ("PO") or quotations ("QT") of the business, newest first
// (at most 200): number, party, date, items, a quotation's total and the
// status; "New entry", a double-click opens an open document in the editor,
// each row shares its text and an open order is received from its row.
// On the screen base.
//
// Parts by object name: "docsGrid", "docsNew".
class DocumentsScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit DocumentsScreen(const QString& docType, QWidget* parent = nullptr);

    const QString& docType() const { return type; }
    DeskGrid* grid() const { return table; }
    const std::vector<Json>& rows() const { return loaded; }

    // What the row's buttons and the title button do.
    void create();
    void edit(const Json& doc);
    void share(const Json& doc);
    void receive(const Json& doc);

    // The badge colour of a status.
    static QColor statusColour(const QString& status);

protected:
    void load() override;
    void render() override;

private:
    bool isPo() const { return type == QLatin1String("PO"); }
    std::vector<DeskCol> columns();

    QString type;
    // What a read gave, with its texts in the screen's language.
    void take(std::vector<Json> rows);
    std::vector<Json> loaded;
    QVBoxLayout* holder = nullptr;
    DeskPage* page = nullptr;
    DeskGrid* table = nullptr;
};

} // namespace tillora
