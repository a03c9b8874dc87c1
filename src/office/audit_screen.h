#pragma once

#include "desk/desk_screen.h"
#include "desk/tl_session.h"
#include "store/json.h"

#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class DeskSearch;

// The Activity Log: the business's newest 500 entries matching the search
// (every keystroke reads again), each with a bar in its colour, the action,
// the detail and the time and staff name; "Export to Excel" writes every
// matching entry, not only those listed, on a worker.
//
// Parts by object name: "auditSearch", "auditExport", "auditEntry" (each
// card, properties "entryId" and "colour"), "auditMore", "auditEmpty".
class AuditLogScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit AuditLogScreen(QWidget* parent = nullptr);

    const std::vector<Json>& rows() const { return loaded; }
    // Whether more entries match than the list shows.
    bool more() const { return hasMore; }
    void setSearch(const QString& text);
    void exportAll();
    bool exportRunning() const { return exporting; }

protected:
    void load() override;
    void render() override;

private:
    QWidget* card(const Json& entry);
    void exportDone(const QString& folder, const QString& file, const QString& failure);

    std::optional<TlSession> session;
    QString searchText;
    std::vector<Json> loaded;
    bool hasMore = false;
    DeskSearch* search = nullptr;
    QToolButton* exportButton = nullptr;
    QVBoxLayout* list = nullptr;
    bool exporting = false;
};

} // namespace tillora
