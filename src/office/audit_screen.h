#pragma once

#include "desk/screen.h"
#include "desk/worker.h"
#include "desk/session/session.h"
#include "store/json.h"

#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class DeskCardList;
class DeskSearch;

// The Activity Log: the business's newest 500 entries matching the search
// (read on a worker, the first time, on the data tick and again on every
// keystroke: the list keeps what it shows until the newest read answers), each with a bar in its colour, the action,
// the detail and the time and staff name; "Export to Excel" writes every
// matching entry, not only those listed, on a worker.
//
// The entries are painted as cards by the kit's DeskCardList (no widgets per
// entry), so 500 of them show at once; the list scrolls by wheel and keys, a
// card's whole action or detail shows as its tooltip.
//
// Parts by object name: "auditSearch", "auditExport", "auditList" (the
// DeskCardList: one row a shown entry, display text the action, kEntryIdRole
// and kColourRole), "auditMore", "auditEmpty".
class AuditLogScreen : public DeskScreen {
    Q_OBJECT
public:
    explicit AuditLogScreen(QWidget* parent = nullptr);
    ~AuditLogScreen() override;

    // The list's roles beside the action (Qt::DisplayRole): the entry's id
    // and its colour's name ("#rrggbb").
    static constexpr int kEntryIdRole = Qt::UserRole;     // DeskCardList::kKeyRole
    static constexpr int kColourRole = Qt::UserRole + 1;  // DeskCardList::kBarRole

    const std::vector<Json>& rows() const { return loaded; }
    // Whether more entries match than the list shows.
    bool more() const { return hasMore; }
    // Whether a read of the list is running on a worker (the list shows the
    // rows of the one before it meanwhile).
    bool searching() const { return reading(); }
    void setSearch(const QString& text);
    void exportAll();
    bool exportRunning() const { return exporting; }

protected:
    void load() override;
    void render() override;

private:
    std::optional<TlSession> session;
    QString searchText;
    std::vector<Json> loaded;
    bool hasMore = false;
    DeskSearch* search = nullptr;
    QToolButton* exportButton = nullptr;
    QVBoxLayout* outer = nullptr;
    DeskCardList* list = nullptr;
    QWidget* note = nullptr; // the "more" line or the empty state, made anew each render
    bool exporting = false;
};

} // namespace tillora
