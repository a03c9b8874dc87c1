#pragma once

#include "desk/worker.h"
#include "desk/kit/icons.h"
#include "desk/session/session.h"
#include "store/json.h"

#include "desk/kit/sheet.h"
#include <QLineEdit>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCompleter;
class QListWidget;
class QStackedWidget;
class QStandardItemModel;

namespace tillora {

// The searches behind the pickers; each is one SQL query within the
// session's business, `q` trimmed and matched anywhere (LIKE with "%" around).

// Customers: parties with a type other than "Supplier" (no type: not listed)
// whose name or phone holds q; by name, any case; at most 60; every column.
std::vector<Json> customerRows(const TlSession& session, const QString& q);
// Medicines by product (id, productName, meta, qty: stock over all batches or
// 0, cost and price: the highest of its batches) where name, code or meta
// holds q; or, with `batches`, one row a batch (stock_id, id, batch_no,
// expire_date, qty, cost, price, productName) where name, code, batch number
// or meta holds q. By product name, any case; at most 40.
std::vector<Json> medicineRows(const TlSession& session, const QString& q, bool batches);
// The autocomplete: from 2 characters, products whose name or meta holds the
// text or whose code is the text; id, productName, productCode, meta; at most 15.
std::vector<Json> medicineFieldRows(const TlSession& session, const QString& text);

// How a picker row reads: a bold first line and a second line, red when it
// warns (a customer's allergies).
struct PickerLine {
    QString title;
    QString detail;
    bool warns = false;
};
PickerLine customerLine(const Json& row);
PickerLine medicineLine(const Json& row, bool batches);

// The reads of one picker: each on the thread pool, on a read-only
// connection to the session's database that the picker opens once and keeps
// (one read at a time on it). Only the newest read answers: a read whose text
// was typed over before it started is skipped, and the answer of one that
// ran meanwhile is dropped, so the last answer shown is that of the last text
// typed and typing never waits for a read.
class PickerReads {
public:
    using Search = std::function<std::vector<Json>(const TlSession& onWorker)>;

    // Starts `search` with the session's business and user on the worker's
    // connection; `landed` gets its rows on the UI thread, `failed` the
    // reason it raised ("Not signed in" without a database), while `context`
    // lives.
    void start(QObject* context, const TlSession& session, Search search,
               std::function<void(std::vector<Json>)> landed, std::function<void(const QString&)> failed);
    // Drops the answers of the reads started so far.
    void cancel();
    // Whether a read started is still to answer.
    bool pending() const { return waiting; }

private:
    struct Connection;
    std::shared_ptr<Connection> connection;
    DeskRuns runs;
    bool waiting = false;
};

// A sheet that rises from the bottom of the window (72 % of its height): a
// search field with the focus and the rows found, searched again (on a
// worker) at every change of the text. A click on a row closes the sheet
// with it. From the keyboard: the first row found is highlighted, Up and Down
// move the highlight (from the search field too), Enter chooses the
// highlighted row (pressed while the newest text's rows are on their way, it
// chooses when they have come) and Esc closes the sheet without a choice.
class PickerSheet : public DeskSheet {
    Q_OBJECT
public:
    // The rows for `q`, read through the session's connection (on a worker,
    // a read-only connection of the worker's own).
    using Search = std::function<std::vector<Json>(const TlSession& session, const QString& q)>;
    using Line = std::function<PickerLine(const Json& row)>;

    PickerSheet(QWidget* parent, const TlSession& session, const QString& hint, DeskIcon icon, Search search,
                Line line, QWidget* emptyBlock = nullptr);

    QLineEdit* searchField() const { return field; }
    const std::vector<Json>& rows() const { return found; }
    // Whether the rows of the text typed last are still on their way.
    bool searching() const { return reads.pending(); }
    // The text of a row as shown (title and detail lines).
    PickerLine lineAt(int index) const;
    bool showsEmptyBlock() const;
    // A click on a row.
    void choose(int index);
    // The highlighted row (-1 for none).
    int highlighted() const;
    const std::optional<Json>& chosen() const { return picked; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showRows(std::vector<Json> rows);
    void moveHighlight(int step);

    TlSession session;
    Search search;
    Line line;
    PickerReads reads;
    bool chooseWhenFound = false;
    QLineEdit* field;
    QListWidget* list;
    QStackedWidget* stack;
    QWidget* emptyBlock;
    std::vector<Json> found;
    std::optional<Json> picked;
};

// The customer picker: the customer chosen, or none.
std::optional<Json> tlPickCustomer(QWidget* context, const TlSession& session);
// The medicine picker, by product or with `batches` by batch.
std::optional<Json> tlPickMedicine(QWidget* context, const TlSession& session, bool batches = false);

// A text field that offers, as the user types, the products of the signed-in
// business (see medicineFieldRows) by name, read on a worker as the picker
// sheet's rows are; choosing one puts its name in the field and calls
// onSelected with the row.
class MedicinePickerField : public QLineEdit {
    Q_OBJECT
public:
    MedicinePickerField(std::function<void(const Json&)> onSelected, const QString& hint,
                        QWidget* parent = nullptr);

    const std::vector<Json>& offers() const { return found; }
    // Picks an offer, as the user does in the list.
    void choose(int index);
    QCompleter* offerList() const { return completer; }
    // Whether the offers for the text typed last are still on their way.
    bool searching() const { return reads.pending(); }

private:
    void refresh(const QString& text);
    void offer(std::vector<Json> rows);

    std::function<void(const Json&)> selected;
    PickerReads reads;
    QCompleter* completer;
    QStandardItemModel* names;
    std::vector<Json> found;
};

} // namespace tillora
