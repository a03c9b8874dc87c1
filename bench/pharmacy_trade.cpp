// The benchmark pharmacy's trading days: sales, returns, debt payments,
// deliveries and their returns, other income and expenses, each written
// with the statements and row-layer calls its route uses.
#include "pharmacy_history.h"

#include <cmath>

namespace tillora::bench {


// Builds a sale in memory first (customer, lines, amounts, payment split) and only then writes it,
// so a sale that finds nothing to sell leaves no rows. Each write has a twin in memory: the
// customer's debt, the batch stock and the reorder flags are changed here as well, because later
// sales decide from those and not from the database. A sale that something will happen to is kept
// as a memo and put on the event list.
void PharmacyHistory::sale(const QDate& day, int seconds, int dayIndex) {
    // The clock has to be set before stamp() is read below; every later time in this sale is taken
    // from it too.
    at(day, seconds);
    const std::string today = dayText(day);
    const std::string when = stamp();
    const User& who = cashier();

    int party = -1;
    if (customersIn > 0 && rng.chance(0.35)) {
        // Regulars come back: the earlier customers buy more often.
        const int n = static_cast<int>(customersIn);
        // The smaller of two draws leans towards low indexes. With 10 customers the first comes up
        // 19 times in 100 and the last once. Only the first customersIn entries are drawn from,
        // since the rest have no row in the database yet.
        party = std::min(rng.pick(0, n - 1), rng.pick(0, n - 1));
    }
    const Party* customer = party >= 0 ? &customers[static_cast<size_t>(party)] : nullptr;
    // Every type other than "Retailer" gets the wholesale price, and a sale without a customer is
    // charged the normal one.
    const bool wholesale = customer && customer->type != "Retailer";

    // Chances in percent for 1 to 10 lines. They must add up to 100: the loop below walks the
    // running sum until it reaches the draw, so a draw of 50 passes 22 and 43, stops at 61 and
    // gives three lines. With a smaller sum a high draw would leave want at 11.
    static const int kLineWeights[] = {22, 21, 18, 14, 10, 6, 4, 3, 1, 1};
    int want = 1;
    for (int u = rng.pick(1, 100), acc = 0; want <= 10; ++want) {
        acc += kLineWeights[want - 1];
        if (u <= acc) break;
    }

    // Price and cost are copied from the batch when the line is chosen, so the totals, the detail
    // rows and the memo all work from the same figures.
    struct Line {
        int batch;
        double qty, price, cost, lossProfit;
    };
    std::vector<Line> lines;
    std::vector<int> chosen;
    // The number of tries is capped at twelve per wanted line, so a sale of three lines gives up
    // after 36. Without the cap, a shop with little left to sell could keep the loop running
    // forever. The sale then goes ahead with the lines it has.
    for (int tries = 0; static_cast<int>(lines.size()) < want && tries < want * 12; ++tries) {
        const int product = popularProduct();
        // One line per product. Stock is taken off only after the sale row is written, so a second
        // line would be chosen before the first one's quantity is gone.
        if (std::find(chosen.begin(), chosen.end(), product) != chosen.end()) continue;
        const Product& p = products[static_cast<size_t>(product)];
        static const int kStrip[] = {10, 14, 20, 21, 28, 30};
        // Tablets go out in fixed strip counts; other goods mostly one or two at a time, and three
        // to six in a fifth of the cases.
        const double qty = p.strips ? kStrip[rng.pick(0, 5)] : (rng.chance(0.8) ? rng.pick(1, 2) : rng.pick(3, 6));
        const int bi = sellableBatch(product, qty, today);
        // No batch can serve this quantity, so the product goes on the reorder list for a coming
        // delivery. The queued flag keeps it from being listed twice.
        if (bi < 0) {
            if (!products[static_cast<size_t>(product)].queued) {
                products[static_cast<size_t>(product)].queued = true;
                reorder.push_back(product);
            }
            continue;
        }
        const Batch& b = batches[static_cast<size_t>(bi)];
        const double price = wholesale && b.wholesale > 0 ? b.wholesale : b.price;
        chosen.push_back(product);
        lines.push_back({bi, qty, price, b.cost, roundTo((price - b.cost) * qty)});
    }
    // Leaves before saleNo is raised, so an abandoned sale makes no gap in the invoice numbers.
    // Products queued on the way stay queued.
    if (lines.empty()) return;

    double gross = 0, profit = 0;
    for (const Line& l : lines) {
        gross += l.price * l.qty;
        profit += l.lossProfit;
    }
    // One sale in twenty gets 5 percent off, rounded to a whole amount: 1000 gross gives 50 off
    // and a total of 950. On a very small sale it rounds to 0, and the row then says 0 percent as
    // well.
    const double discount = rng.chance(0.05) ? whole(gross * 0.05) : 0;
    const double total = gross - discount;

    // Payment: most pay at once by cash or M-Pesa; some customers take
    // credit (within their limit); a few split cash and M-Pesa.
    double paid = total, due = 0;
    if (customer && rng.chance(0.12)) {
        // Half of the credit sales are owed in full. In the others the rounded half is paid now: a
        // total of 301 gives 151 paid and 150 owed.
        const double owe = rng.chance(0.5) ? total : total - whole(total / 2);
        // A limit of 0 or less means no limit. Otherwise the old debt plus the new must fit under
        // it, or the sale is paid in full after all.
        if (customer->creditLimit <= 0 || customer->due + owe <= customer->creditLimit) {
            due = owe;
            paid = total - owe;
        }
    }
    Json payments = Json::array();
    std::string notes;
    // A "T" and nine characters. The upper bound 35 is the last index of the 36 letters and
    // digits, so the two must be changed together.
    const auto mpesaCode = [&] {
        static const char kAlnum[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string code = "T";
        for (int k = 0; k < 9; ++k) code += kAlnum[rng.pick(0, 35)];
        return code;
    };
    const int how = rng.pick(1, 100);
    if (paid > 0) {
        // The draw is split into bands: up to 3 a cash and M-Pesa split, up to 45 M-Pesa, up to 48
        // card, 49 insurance, the rest cash. A split under 200 falls through to M-Pesa, and 49
        // without a customer falls through to cash.
        if (how <= 3 && paid >= 200) {
            const double cash = whole(paid / 2);
            payments.push_back({{"payment_type_id", paymentType["Cash"]}, {"amount", cash}});
            // The second part is what is left over, not another rounded half, so both parts add up
            // to paid: 301 becomes 151 and 150.
            payments.push_back({{"payment_type_id", paymentType["M-Pesa"]}, {"amount", paid - cash}});
            notes = mpesaCode();
        } else if (how <= 45) {
            payments.push_back({{"payment_type_id", paymentType["M-Pesa"]}, {"amount", paid}});
            notes = mpesaCode();
        } else if (how <= 48) {
            payments.push_back({{"payment_type_id", paymentType["Card"]}, {"amount", paid}});
        } else if (how <= 49 && customer) {
            payments.push_back({{"payment_type_id", paymentType["Insurance"]}, {"amount", paid}});
        } else {
            payments.push_back({{"payment_type_id", paymentType["Cash"]}, {"amount", paid}});
        }
    }
    // Change is worked out only when cash is the single payment. The customer is taken to hand
    // over the next multiple of 50, so 130 paid gives 20 back and 250 gives none.
    const bool cashOnly = payments.size() == 1 && payments[0]["payment_type_id"] == Json(paymentType["Cash"]);
    const double change = cashOnly ? std::ceil(paid / 50) * 50 - paid : 0;

    // The debt goes to the party's row and to the copy in memory together; the credit limit check
    // of the next sale reads the copy.
    if (customer) partyDue(*customer, due);
    if (customer) customers[static_cast<size_t>(party)].due += due;
    shop(paid);

    Json row = Json::object();
    row["saleDate"] = when;
    row["party_id"] = customer ? Json(customer->id) : Json();
    row["totalAmount"] = total;
    row["actual_total_amount"] = gross;
    row["discountAmount"] = discount;
    row["discount_type"] = "flat";
    row["discount_percent"] = discount > 0 ? 5 : 0;
    row["paidAmount"] = paid;
    row["dueAmount"] = due;
    row["change_amount"] = change;
    row["tax_amount"] = 0;
    row["user_id"] = who.id;
    row["business_id"] = kBusiness;
    // The discount is taken off here, once for the whole sale. The lossProfit of each line stays
    // without it, and saleReturn keeps to the same split when it works out the new figure.
    row["lossProfit"] = profit - discount;
    row["isPaid"] = due > 0 ? 0 : 1;
    row["meta"] = Json{{"notes", notes.empty() ? Json() : Json(notes)},
                       {"customer_phone", customer ? Json(customer->phone) : Json()}};
    const std::string invoice = numbered("S-", ++saleNo);
    row["invoiceNumber"] = invoice;
    if (!payments.empty()) {
        // What the payment split sets from the first payment.
        const int64_t first = payments[0]["payment_type_id"].get<int64_t>();
        row["payment_type_id"] = first;
        // The map runs from name to id, so the name of the first payment is found by searching for
        // its id. A fully owed sale has no payments and gets neither field.
        for (const auto& [name, id] : paymentType)
            if (id == first) row["paymentType"] = name;
    }
    const int64_t saleId = api.ins("sales", row);
    int k = 0;
    for (const Json& pay : payments) {
        api.ins("sale_payment_types", Json{{"sale_id", saleId},
                                           {"payment_type_id", pay["payment_type_id"]},
                                           {"amount", pay["amount"]},
                                           {"ref_code", "P-" + std::to_string(saleId + k++)}});
        ++counts.salePayments;
    }

    SaleMemo memo;
    memo.id = saleId;
    memo.invoice = invoice;
    memo.party = party;
    memo.total = total;
    memo.paid = paid;
    memo.due = due;
    memo.discount = discount;
    for (const Line& l : lines) {
        Batch& b = batches[static_cast<size_t>(l.batch)];
        // Takes the quantity off and fills in the selling price only where the stock row has none.
        // The next statement does the same to the copy in memory, which must stay equal to
        // productStock.
        db.run("UPDATE stocks SET productStock=productStock-?, sales_price=CASE WHEN sales_price<=0 THEN ? ELSE "
               "sales_price END WHERE id=?",
               {l.qty, l.price, b.id});
        b.stock -= l.qty;
        Product& p = products[static_cast<size_t>(b.product)];
        // Counts what is left over all batches of the product that are not held, after this line
        // has been taken off. Below 100 tablets, or 6 of other goods, the product is queued before
        // it runs out, unless it already is.
        double left = 0;
        for (int bi : p.batches)
            if (!batches[static_cast<size_t>(bi)].held) left += batches[static_cast<size_t>(bi)].stock;
        if (left < (p.strips ? 100 : 6) && !p.queued) {
            p.queued = true;
            reorder.push_back(b.product);
        }
        const int64_t detail = api.ins("sale_details", Json{{"sale_id", saleId},
                                                            {"stock_id", b.id},
                                                            {"price", l.price},
                                                            {"discount_type", "flat"},
                                                            {"discount_percent", 0},
                                                            {"discount", 0},
                                                            {"batch_no", b.batchNo},
                                                            {"product_id", p.id},
                                                            {"lossProfit", l.lossProfit},
                                                            {"quantities", l.qty},
                                                            {"expire_date", b.expiry.empty() ? Json() : Json(b.expiry)},
                                                            {"purchase_price", l.cost}});
        // Keeps the id of the detail row along with the figures, so that a return can update this
        // exact row later.
        memo.lines.push_back({detail, l.batch, l.qty, l.price, l.lossProfit});
        ++counts.saleLines;
    }
    // One point for each full 100 paid now: 950 gives 9, and less than 100 gives none. The part on
    // credit does not count here. The earned flag tells saleReturn whether there are points to
    // take back.
    const double points = std::floor(paid / 100);
    if (customer && points > 0) {
        api.ins("loyalty_ledger", Json{{"business_id", kBusiness},
                                       {"party_id", customer->id},
                                       {"sale_id", saleId},
                                       {"points", points},
                                       {"kind", "earn"},
                                       {"created_by", who.name},
                                       {"created_at", stamp()}});
        memo.earned = true;
    }
    audit(who, "Added sale",
          amounts(invoice, {{"total", total}, {"paid", paid}, {"on credit", due}, {"discount", discount}}));
    ++counts.sales;

    // What happens to this sale later.
    const bool returns = rng.chance(0.02);
    // The draw is made only for a sale with something owed, and 15 in 100 of those get no payment
    // planned.
    const bool debt = due > 0 && rng.chance(0.85);
    if (!returns && !debt) return;
    saleMemos.push_back(std::move(memo));
    // Events hold an index and not a pointer, because saleMemos grows with later sales and may
    // move its contents. The memo was moved away above, so it must not be read after this point.
    const size_t at = saleMemos.size() - 1;
    // A return may fall on the day of the sale itself. That works because liveDay looks up the
    // day's events after its sales are done.
    if (returns) later(dayIndex + rng.pick(0, 7), Later::Return, at);
    if (debt) later(dayIndex + rng.pick(3, 45), Later::SaleDebt, at);
}

// Takes back part of a sale, and works from the memo rather than from a query. The new amounts are
// worked out first, then the sale row, the stock and the lines are written, and the memo is
// updated last, so that a later saleDebt sees only what is still owed.
void PharmacyHistory::saleReturn(SaleMemo& m, const QDate& day) {
    if (m.returned) return;
    m.returned = true;
    at(day, 19 * 3600 + rng.pick(0, 3600));
    const User& who = kUsers[0];

    // Every line is sent; one or two come back, in whole or in part.
    std::vector<double> back(m.lines.size(), 0);
    // Both draws may land on the same line, and then only that one comes back.
    const int n = m.lines.size() > 1 && rng.chance(0.3) ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        const size_t li = static_cast<size_t>(rng.pick(0, static_cast<int>(m.lines.size()) - 1));
        // Up to three units come back whole, larger quantities by half, rounded: 6 gives 3 and a
        // strip line of 21 gives 11.
        back[li] = m.lines[li].qty <= 3 ? m.lines[li].qty : std::max(1.0, whole(m.lines[li].qty / 2));
    }
    double sum = 0, kept = 0;
    for (size_t i = 0; i < m.lines.size(); ++i) {
        const SoldLine& l = m.lines[i];
        sum += roundTo(l.price * back[i]);
        // The profit of a line shrinks with the quantity kept: 30 on 6 units with 3 returned
        // leaves 15. Lines that are not returned count in full.
        kept += roundTo(l.lossProfit * (l.qty - back[i]) / l.qty);
    }
    if (sum <= 0) return;

    const int64_t returnId = api.ins("sale_returns", Json{{"business_id", kBusiness},
                                                          {"sale_id", m.id},
                                                          {"return_date", stamp()},
                                                          {"invoice_no", numbered("SR-", ++saleReturnNo)}});
    const double points = std::floor(sum / 100);
    if (m.party >= 0 && points > 0 && m.earned)
        api.ins("loyalty_ledger", Json{{"business_id", kBusiness},
                                       {"party_id", customers[static_cast<size_t>(m.party)].id},
                                       {"sale_id", m.id},
                                       {"points", -points},
                                       {"kind", "return"},
                                       {"created_by", who.name},
                                       {"created_at", stamp()}});
    if (m.party >= 0) {
        Party& c = customers[static_cast<size_t>(m.party)];
        // What comes off the debt is at most what this sale still owes, so debts from the
        // customer's other sales are not touched.
        const double off = std::min(sum, m.due);
        db.run("UPDATE parties SET due=MAX(0,due-?) WHERE id=?", {off, c.id});
        c.due = std::max(0.0, c.due - off);
    }
    // Only the part above the open debt is paid back, and never more than was paid. With 700 paid,
    // 300 owed and 500 returned, the debt falls by 300 and the shop pays out 200, which leaves a
    // total of 500, all of it paid.
    if (sum > m.due) shop(-std::min(sum - m.due, m.paid));

    // The new amounts the screen sends: the return clears what is owed first.
    const double total = m.total - sum;
    const double paid = sum > m.due ? m.paid - std::min(sum - m.due, m.paid) : m.paid;
    const double due = std::max(0.0, m.due - sum);
    // Fetched before the sale row and its lines are changed, so sale_data keeps the amounts from
    // before this return.
    const Json copy = api.saleFull(m.id);
    api.upd("sales", m.id, Json{{"sale_data", copy},
                                {"dueAmount", due},
                                {"paidAmount", paid},
                                {"totalAmount", total},
                                {"discountAmount", m.discount},
                                {"lossProfit", kept - m.discount}});
    for (size_t i = 0; i < m.lines.size(); ++i) {
        SoldLine& l = m.lines[i];
        // Must be worked out before l.qty is lowered below. It is the same rounded formula as in
        // the first loop, so the line profits add up to the sale's new figure before the discount.
        const double keptProfit = roundTo(l.lossProfit * (l.qty - back[i]) / l.qty);
        // Every line has its profit written; the quantity is sent only for lines with something
        // returned.
        Json change = Json{{"lossProfit", keptProfit}};
        if (back[i] > 0) {
            Batch& b = batches[static_cast<size_t>(l.batch)];
            db.run("UPDATE stocks SET productStock=productStock+? WHERE id=?", {back[i], b.id});
            b.stock += back[i];
            change["quantities"] = l.qty - back[i];
            api.ins("sale_return_details", Json{{"business_id", kBusiness},
                                                {"sale_detail_id", l.detailId},
                                                {"sale_return_id", returnId},
                                                {"return_qty", back[i]},
                                                {"return_amount", roundTo(l.price * back[i])}});
            l.lossProfit = keptProfit;
            l.qty -= back[i];
        }
        api.upd("sale_details", l.detailId, change);
    }
    m.total = total;
    m.paid = paid;
    m.due = due;
    audit(who, "Added sale return",
          amounts(numbered("SR-", saleReturnNo),
                  {{"total", total}, {"paid", paid}, {"on credit", due}, {"discount", m.discount}}));
    ++counts.saleReturns;
}

// A customer pays off a credit sale ("dues" with the sale's number), in
// full or half now and the rest later.
void PharmacyHistory::saleDebt(SaleMemo& m, const QDate& day, bool whole) {
    // A return may already have cleared the debt by the time this event comes up; then nothing is
    // written.
    if (m.due <= 0 || m.party < 0) return;
    at(day, 10 * 3600 + rng.pick(0, 9 * 3600));
    Party& c = customers[static_cast<size_t>(m.party)];
    // Debts under 100 are paid in one go. Otherwise half is paid, rounded down: 501 gives 250 and
    // leaves 251. The parameter hides the helper whole() inside this method, so the helper can't
    // be called here.
    const double pay = whole || m.due < 100 ? m.due : std::floor(m.due / 2);
    const bool mpesa = rng.chance(0.6);
    const int64_t type = paymentType[mpesa ? "M-Pesa" : "Cash"];
    // Written before m.due is lowered, since totalDue is the debt before this payment.
    api.ins("due_collects", Json{{"party_id", c.id},
                                 {"invoiceNumber", m.invoice},
                                 {"payDueAmount", pay},
                                 {"payment_type_id", type},
                                 {"paymentType", mpesa ? "M-Pesa" : "Cash"},
                                 {"paymentDate", stamp()},
                                 {"user_id", 1},
                                 {"business_id", kBusiness},
                                 {"sale_id", m.id},
                                 {"purchase_id", Json()},
                                 {"totalDue", m.due},
                                 {"dueAmountAfterPay", m.due - pay}});
    db.run("UPDATE sales SET dueAmount=dueAmount-? WHERE id=?", {pay, m.id});
    shop(pay);
    // The zero leaves opening_balance as it is: the money pays for a sale, not for a balance
    // brought in.
    db.run("UPDATE parties SET due=due-?, opening_balance=opening_balance-? WHERE id=?", {pay, 0.0, c.id});
    c.due -= pay;
    m.due -= pay;
    audit(kUsers[0], "Added debt payment", amounts(m.invoice, {{"paid", pay}}));
    ++counts.debtPayments;
}

// Records a delivery: picks the products, settles quantities and the total, writes the purchase
// and its payment, then books each line into a new or an existing batch. The total has to be known
// before the purchase row, and that row's id before the lines.
void PharmacyHistory::purchase(const QDate& day, int seconds, int dayIndex) {
    if (suppliersIn == 0) return;
    at(day, seconds);
    const User& who = kUsers[0];
    const int supplier = rng.pick(0, static_cast<int>(suppliersIn) - 1);
    Party& s = suppliers[static_cast<size_t>(supplier)];

    // What ran low first, then what sells.
    const int want = rng.pick(5, 14);
    std::vector<int> bought;
    // Takes the reorder list from the front and leaves what does not fit for the next delivery.
    // There is no limit on tries, so popularProduct must be able to give at least 14 different
    // products, the most that can be wanted.
    while (static_cast<int>(bought.size()) < want) {
        int product;
        if (!reorder.empty()) {
            product = reorder.front();
            reorder.erase(reorder.begin());
            // Cleared as soon as the product leaves the list, so it can be queued again when it
            // next runs low.
            products[static_cast<size_t>(product)].queued = false;
        } else {
            product = popularProduct();
        }
        if (std::find(bought.begin(), bought.end(), product) == bought.end()) bought.push_back(product);
    }

    struct Line {
        int product;
        double qty;
        bool fresh;
        int batch; // an existing batch topped up, when not fresh
    };
    std::vector<Line> lines;
    double total = 0;
    for (int product : bought) {
        const Product& p = products[static_cast<size_t>(product)];
        const double qty = p.strips ? rng.pick(30, 150) * 10 : rng.pick(2, 20) * 10;
        int top = -1;
        // Some deliveries top up a batch already on the shelf. The last one in the product's list
        // wins; held batches and opening batches without a number are passed over. If none fits,
        // top stays -1 and the line becomes a new batch.
        if (!rng.chance(newBatchShare))
            for (int bi : p.batches)
                if (!batches[static_cast<size_t>(bi)].batchNo.is_null() && !batches[static_cast<size_t>(bi)].held)
                    top = bi;
        lines.push_back({product, qty, top < 0, top});
        // A new batch of a taxed product costs the usual price plus 16 percent, rounded, so 100
        // becomes 116. A topped up batch keeps its own cost, which already has the tax in it.
        total += qty * (top < 0 ? (p.taxed ? whole(p.cost * 1.16) : p.cost) : batches[static_cast<size_t>(top)].cost);
    }
    total = whole(total);
    // Three deliveries in ten are paid by a third, rounded down: of 1000, 333 is paid and 667
    // stays owed to the supplier.
    const double paid = rng.chance(0.3) ? std::floor(total / 3) : total;
    const double due = total - paid;

    partyDue(s, due);
    s.due += due;
    shop(-paid);
    const std::string invoice = numbered("P-", ++purchaseNo);
    const int64_t purchaseId = api.ins("purchases", Json{{"party_id", s.id},
                                                         {"purchaseDate", stamp()},
                                                         {"totalAmount", total},
                                                         {"paidAmount", paid},
                                                         {"dueAmount", due},
                                                         {"discountAmount", 0},
                                                         {"discount_type", "flat"},
                                                         {"note", "Delivery note " + std::to_string(rng.pick(1000, 99999))},
                                                         {"user_id", who.id},
                                                         {"business_id", kBusiness},
                                                         {"isPaid", due > 0 ? 0 : 1},
                                                         {"invoiceNumber", invoice}});
    if (paid > 0) {
        api.ins("purchase_payment_types", Json{{"purchase_id", purchaseId},
                                               {"payment_type_id", paymentType["Bank Transfer"]},
                                               {"amount", paid},
                                               {"ref_code", "P-" + std::to_string(purchaseId)}});
        db.run("UPDATE purchases SET payment_type_id=?, paymentType=? WHERE id=?",
               {paymentType["Bank Transfer"], "Bank Transfer", purchaseId});
    }

    PurchaseMemo memo;
    memo.id = purchaseId;
    memo.invoice = invoice;
    memo.supplier = supplier;
    memo.total = total;
    memo.paid = paid;
    memo.due = due;
    for (const Line& l : lines) {
        int bi = l.batch;
        if (l.fresh) {
            // Year and month of the delivery and four drawn digits: March 2024 with 4821 gives
            // B24034821.
            const std::string number = sstr(QStringLiteral("B%1%2").arg(day.toString(QStringLiteral("yyMM"))).arg(rng.pick(1000, 9999)));
            newBatch(l.product, day, l.qty, number, false);
            // The new batch is taken to be the last entry of batches. Adding it may move the whole
            // vector, so no reference to a batch may be held across the call; the one used for the
            // detail row is taken afterwards.
            bi = static_cast<int>(batches.size()) - 1;
        } else {
            Batch& b = batches[static_cast<size_t>(bi)];
            // Raised before the update below, which writes productStock as a full value and not as
            // a difference. The count in memory must therefore match the database, or the top-up
            // would overwrite the right number.
            b.stock += l.qty;
            const QDate expiry = day.addDays(rng.pick(240, 1100));
            // The batch has a single expiry date, so the new one also applies to the units that
            // were already there.
            b.expiry = dayText(expiry);
            const double withoutTax = products[static_cast<size_t>(l.product)].taxed ? whole(b.cost / 1.16) : b.cost;
            api.upd("stocks", b.id, Json{{"mfg_date", dayText(day.addDays(-rng.pick(30, 300)))},
                                         {"expire_date", b.expiry},
                                         {"profit_percent", roundTo((b.price - b.cost) / b.cost * 100)},
                                         {"sales_price", b.price},
                                         {"dealer_price", whole(b.price * 0.88)},
                                         {"purchase_with_tax", b.cost},
                                         {"purchase_without_tax", withoutTax},
                                         {"wholesale_price", b.wholesale},
                                         {"productStock", b.stock}});
        }
        const Batch& b = batches[static_cast<size_t>(bi)];
        const int64_t detail = api.ins("purchase_details",
                                       Json{{"mfg_date", Json()},
                                            {"expire_date", b.expiry.empty() ? Json() : Json(b.expiry)},
                                            {"profit_percent", roundTo((b.price - b.cost) / b.cost * 100)},
                                            {"sales_price", b.price},
                                            {"dealer_price", whole(b.price * 0.88)},
                                            {"purchase_with_tax", b.cost},
                                            {"purchase_without_tax", products[static_cast<size_t>(l.product)].taxed
                                                                         ? whole(b.cost / 1.16)
                                                                         : b.cost},
                                            {"wholesale_price", b.wholesale},
                                            {"stock_id", b.id},
                                            {"batch_no", b.batchNo},
                                            {"purchase_id", purchaseId},
                                            {"product_id", products[static_cast<size_t>(l.product)].id},
                                            {"quantities", l.qty}});
        // The cost is kept with the line, so a return is valued at what this delivery charged.
        memo.lines.push_back({detail, bi, l.qty, b.cost});
        ++counts.purchaseLines;
    }
    audit(who, "Added purchase", amounts(invoice, {{"total", total}, {"paid", paid}, {"on credit", due}}));
    ++counts.purchases;

    const bool returns = rng.chance(0.04);
    const bool pays = due > 0;
    if (!returns && !pays) return;
    purchaseMemos.push_back(std::move(memo));
    const size_t at = purchaseMemos.size() - 1;
    // At least a day later, because the deliveries of a day come before its events and the goods
    // need time on the shelf.
    if (returns) later(dayIndex + rng.pick(1, 20), Later::PurchaseReturn, at);
    if (pays) later(dayIndex + rng.pick(7, 45), Later::SupplierPayment, at);
}

// The mirror of saleReturn: goods leave the stock, the debt to the supplier shrinks first, and
// money comes back to the shop only for what exceeds it.
void PharmacyHistory::purchaseReturn(PurchaseMemo& m, const QDate& day) {
    at(day, 8 * 3600 + rng.pick(0, 3600));
    // A damaged carton of one line goes back, if the batch still holds it.
    const size_t li = static_cast<size_t>(rng.pick(0, static_cast<int>(m.lines.size()) - 1));
    BoughtLine& l = m.lines[li];
    Batch& b = batches[static_cast<size_t>(l.batch)];
    const double q = std::min(l.qty, 10.0);
    // Part of the delivery may have been sold by now. If the batch holds less than the quantity
    // going back, the return is dropped before a number is used or a row is written.
    if (b.stock < q || q <= 0) return;
    const double amount = roundTo(q * l.cost);

    const int64_t returnId = api.ins("purchase_returns", Json{{"business_id", kBusiness},
                                                              {"purchase_id", m.id},
                                                              {"return_date", stamp()},
                                                              {"invoice_no", numbered("PR-", ++purchaseReturnNo)}});
    Party& s = suppliers[static_cast<size_t>(m.supplier)];
    const double off = std::min(amount, m.due);
    db.run("UPDATE parties SET due=MAX(0,due-?) WHERE id=?", {off, s.id});
    s.due = std::max(0.0, s.due - off);
    // With 1300 paid, 200 owed and 500 going back, the debt of 200 is cleared and 300 returns to
    // the shop. That leaves a total of 1000, all paid.
    if (amount > m.due) shop(std::min(amount - m.due, m.paid));
    const double total = m.total - amount;
    const double paid = amount > m.due ? m.paid - std::min(amount - m.due, m.paid) : m.paid;
    const double due = std::max(0.0, m.due - amount);
    // Fetched before the update, so purchase_data holds the amounts from before this return.
    const Json copy = api.purchaseFull(m.id);
    api.upd("purchases", m.id, Json{{"purchase_data", copy},
                                    {"dueAmount", due},
                                    {"paidAmount", paid},
                                    {"totalAmount", total},
                                    {"discountAmount", 0}});
    db.run("UPDATE stocks SET productStock=productStock-? WHERE id=?", {q, b.id});
    b.stock -= q;
    // Lowered first, because the next statement writes l.qty as the new quantity of the detail
    // row.
    l.qty -= q;
    api.upd("purchase_details", l.detailId, Json{{"quantities", l.qty}});
    api.ins("purchase_return_details", Json{{"business_id", kBusiness},
                                            {"purchase_detail_id", l.detailId},
                                            {"return_qty", q},
                                            {"purchase_return_id", returnId},
                                            {"return_amount", amount}});
    m.total = total;
    m.paid = paid;
    m.due = due;
    audit(kUsers[0], "Added purchase return",
          amounts(numbered("PR-", purchaseReturnNo), {{"total", total}, {"paid", paid}, {"on credit", due}}));
    ++counts.purchaseReturns;
}

// The pharmacy pays a supplier what a delivery left owing.
void PharmacyHistory::supplierPayment(PurchaseMemo& m, const QDate& day) {
    // The debt may have been cleared by a purchase return in the meantime. What is left is always
    // paid in one sum, so a delivery needs no second payment.
    if (m.due <= 0) return;
    at(day, 11 * 3600 + rng.pick(0, 3600));
    Party& s = suppliers[static_cast<size_t>(m.supplier)];
    const double pay = m.due;
    api.ins("due_collects", Json{{"party_id", s.id},
                                 {"invoiceNumber", m.invoice},
                                 {"payDueAmount", pay},
                                 {"payment_type_id", paymentType["Bank Transfer"]},
                                 {"paymentType", "Bank Transfer"},
                                 {"paymentDate", stamp()},
                                 {"user_id", 1},
                                 {"business_id", kBusiness},
                                 {"sale_id", Json()},
                                 {"purchase_id", m.id},
                                 {"totalDue", m.due},
                                 {"dueAmountAfterPay", 0}});
    db.run("UPDATE purchases SET dueAmount=dueAmount-? WHERE id=?", {pay, m.id});
    shop(-pay);
    db.run("UPDATE parties SET due=due-?, opening_balance=opening_balance-? WHERE id=?", {pay, 0.0, s.id});
    s.due -= pay;
    m.due = 0;
    audit(kUsers[0], "Added debt payment", amounts(m.invoice, {{"paid", pay}}));
    ++counts.debtPayments;
}

// Other income (services at the counter) and the running costs.
void PharmacyHistory::money(const QDate& day, int dayIndex) {
    // Writes one entry of either kind. Callers pass a positive amount and the flag decides the
    // sign for the shop, the table, the column names and the counter, so both kinds stay alike.
    const auto entry = [&](bool income, int64_t category, const char* what, double amount, int seconds) {
        at(day, seconds);
        const std::string table = income ? "incomes" : "expenses";
        shop(income ? amount : -amount);
        Json row = Json::object();
        row["amount"] = amount;
        row[income ? "income_category_id" : "expense_category_id"] = category;
        row[income ? "incomeFor" : "expanseFor"] = what;
        row["paymentType"] = "Cash";
        row["payment_type_id"] = paymentType["Cash"];
        row["referenceNo"] = sstr(QStringLiteral("R%1").arg(rng.pick(100000, 999999)));
        row["note"] = "";
        row[income ? "incomeDate" : "expenseDate"] = stamp();
        row["user_id"] = 1;
        row["business_id"] = kBusiness;
        api.ins(table, row);
        // With an empty first part, amounts() puts no comma in front, and the text is just "amount
        // 500.00".
        audit(kUsers[0], income ? "Added income" : "Added expense", amounts("", {{"amount", amount}}));
        ++(income ? counts.incomes : counts.expenses);
    };
    for (int i = rng.pick(0, 4); i > 0; --i) {
        const int c = rng.pick(0, static_cast<int>(incomeCategories.size()) - 1);
        entry(true, incomeCategories[static_cast<size_t>(c)], "Counter service", rng.pick(2, 30) * 50,
              9 * 3600 + rng.pick(0, 11 * 3600));
    }
    if (day.day() == 1) {
        // The categories are picked by position, so their order from the set-up matters and the
        // list needs at least eight entries.
        entry(false, expenseCategories[0], "Shop rent", 85000, 9 * 3600);
        entry(false, expenseCategories[1], "Staff salaries", 240000, 9 * 3600 + 60);
        entry(false, expenseCategories[2], "KPLC and water", rng.pick(80, 160) * 100, 9 * 3600 + 120);
    }
    // Counted from the first day of the history and not from the calendar, so day 0 gets both this
    // and the weekly entry below.
    if (dayIndex % 3 == 0)
        entry(false, expenseCategories[6], "Deliveries", rng.pick(4, 30) * 50, 12 * 3600 + rng.pick(0, 3600));
    if (dayIndex % 7 == 0) entry(false, expenseCategories[7], "Airtime and bundles", 1000, 13 * 3600);
}

// Lives one day inside a single transaction. New parties come first so that the day's trade can
// use them, then deliveries, sales, the events planned for today, and the day's other income and
// expenses. Both per-day lists must have an entry for dayIndex.
void PharmacyHistory::liveDay(int dayIndex) {
    const QDate day = historyStart(shape.years).addDays(dayIndex);
    Db::Transaction tx(db);
    // Stops at the first customer whose day has not come, so the list must be sorted by addedDay.
    // customersIn is both the position in the list and the number of customers that sales may draw
    // from; suppliers work the same way.
    while (customersIn < customers.size() && customers[customersIn].addedDay <= dayIndex) {
        addParty(customers[customersIn], day);
        ++customersIn;
        ++counts.customers;
    }
    while (suppliersIn < suppliers.size() && suppliers[suppliersIn].addedDay <= dayIndex) {
        addParty(suppliers[suppliersIn], day);
        ++suppliersIn;
        ++counts.suppliers;
    }
    // Deliveries come in before the doors open.
    for (int i = 0; i < purchasesOnDay[static_cast<size_t>(dayIndex)]; ++i)
        purchase(day, 7 * 3600 + i * 300, dayIndex);
    const int n = salesOnDay[static_cast<size_t>(dayIndex)];
    // Spreads the sales evenly over the 13 hours from 8:00, each in the middle of its slot: 26
    // sales get half an hour each, the first at 8:15 and the last at 20:45. On a day without sales
    // the loop never runs, so n is not divided by.
    for (int i = 0; i < n; ++i) sale(day, 8 * 3600 + static_cast<int>((i + 0.5) * 13.0 * 3600 / n), dayIndex);
    const auto [first, last] = events.equal_range(dayIndex);
    for (auto it = first; it != last; ++it) {
        const Event& e = it->second;
        switch (e.kind) {
        case Later::Return: saleReturn(saleMemos[e.memo], day); break;
        case Later::SaleDebt: {
            SaleMemo& m = saleMemos[e.memo];
            const bool whole = rng.chance(0.7);
            saleDebt(m, day, whole);
            if (!whole) later(dayIndex + rng.pick(7, 30), Later::SaleDebt, e.memo);
            break;
        }
        case Later::PurchaseReturn: purchaseReturn(purchaseMemos[e.memo], day); break;
        case Later::SupplierPayment: supplierPayment(purchaseMemos[e.memo], day); break;
        }
    }
    events.erase(first, last);
    // Sets its own times from the morning on, so rows written last in a day are not the latest by
    // the clock.
    money(day, dayIndex);
    tx.commit();
}

} // namespace tillora::bench
