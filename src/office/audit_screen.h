#pragma once

#include "desk/desk_screen.h"
#include "desk/desk_worker.h"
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
// (every keystroke reads again, on a worker: the list keeps what it shows
// until the newest search answers), each with a bar in its colour, the action,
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
    // Whether a search is running on a worker (the list shows the rows of
    // the one before it meanwhile).
    bool searching() const { return searchRunning; }
    void setSearch(const QString& text);
    void exportAll();
    bool exportRunning() const { return exporting; }

protected:
    void load() override;
    void render() override;

private:
    // Runs the search on a worker with a connection of its own; only the
    // newest run's rows are shown.
    void startSearch();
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
    DeskRuns runs;
    bool searchRunning = false;
};

} // namespace tillora
