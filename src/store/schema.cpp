#include "store/schema.h"

namespace tillora {

namespace {

// Every table but two has the same key; its columns follow in the order given.
SchemaStatement table(const std::string& name, const std::string& columns) {
    return {name, "CREATE TABLE IF NOT EXISTS " + name +
                      " (id INTEGER PRIMARY KEY AUTOINCREMENT, " + columns + ")"};
}

SchemaStatement index(const std::string& name, const std::string& on) {
    return {name, "CREATE INDEX IF NOT EXISTS " + name + " ON " + on};
}

const std::string kStamps = "created_at TEXT, updated_at TEXT";

} // namespace

const std::vector<SchemaStatement>& baseTables() {
    static const std::vector<SchemaStatement> tables = {
        table("box_sizes", "business_id INTEGER, name TEXT, status INTEGER DEFAULT 1, " + kStamps),
        table("businesses",
              "business_category_id INTEGER, companyName TEXT, address TEXT, phoneNumber TEXT, "
              "pictureUrl TEXT, remainingShopBalance REAL DEFAULT 0.00, shopOpeningBalance REAL DEFAULT 0.00, "
              "tax_no TEXT, tax_name TEXT, meta TEXT, " + kStamps),
        table("business_categories", "name TEXT, description TEXT, status INTEGER DEFAULT 1, " + kStamps),
        table("categories",
              "business_id INTEGER, categoryName TEXT, description TEXT, status INTEGER DEFAULT 1, " + kStamps),
        table("currencies",
              "name TEXT, country_name TEXT, code TEXT, rate REAL, symbol TEXT, position TEXT, "
              "status INTEGER DEFAULT 1, is_default INTEGER DEFAULT 0, " + kStamps),
        table("due_collects",
              "business_id INTEGER, party_id INTEGER, user_id INTEGER, sale_id INTEGER, purchase_id INTEGER, "
              "invoiceNumber TEXT, totalDue REAL DEFAULT 0.00, dueAmountAfterPay REAL DEFAULT 0.00, "
              "payDueAmount REAL DEFAULT 0.00, paymentType TEXT, payment_type_id INTEGER, paymentDate TEXT, " +
                  kStamps),
        table("expenses",
              "amount REAL, expense_category_id INTEGER, user_id INTEGER, business_id INTEGER, expanseFor TEXT, "
              "paymentType TEXT, payment_type_id INTEGER, referenceNo TEXT, note TEXT, expenseDate TEXT, " +
                  kStamps),
        table("expense_categories",
              "categoryName TEXT, business_id INTEGER, categoryDescription TEXT, status INTEGER DEFAULT 1, " +
                  kStamps),
        table("incomes",
              "amount REAL, income_category_id INTEGER, user_id INTEGER, business_id INTEGER, incomeFor TEXT, "
              "paymentType TEXT, payment_type_id INTEGER, referenceNo TEXT, note TEXT, incomeDate TEXT, " +
                  kStamps),
        table("income_categories",
              "categoryName TEXT, business_id INTEGER, categoryDescription TEXT, status INTEGER DEFAULT 1, " +
                  kStamps),
        table("manufacturers",
              "business_id INTEGER, name TEXT, description TEXT, status INTEGER DEFAULT 1, " + kStamps),
        table("medicine_types", "business_id INTEGER, name TEXT, status INTEGER DEFAULT 1, " + kStamps),
        table("parties",
              "name TEXT, business_id INTEGER, email TEXT, type TEXT DEFAULT 'Retailer', phone TEXT, "
              "due REAL DEFAULT 0.00, opening_balance REAL DEFAULT 0.00, address TEXT, image TEXT, "
              "status INTEGER DEFAULT 1, " + kStamps),
        table("payment_types", "business_id INTEGER, name TEXT, status INTEGER DEFAULT 1, " + kStamps),
        table("products",
              "productName TEXT, business_id INTEGER, category_id INTEGER, unit_id INTEGER, type_id INTEGER, "
              "manufacturer_id INTEGER, box_size_id INTEGER, purchase_without_tax REAL DEFAULT 0, "
              "purchase_with_tax REAL DEFAULT 0, profit_percent REAL DEFAULT 0, sales_price REAL DEFAULT 0, "
              "alert_qty REAL DEFAULT 0.00, wholesale_price REAL DEFAULT 0, dealer_price REAL DEFAULT 0, "
              "productCode TEXT, images TEXT, tax_id INTEGER, tax_type TEXT DEFAULT 'exclusive', "
              "product_type TEXT DEFAULT 'single', tax_amount REAL DEFAULT 0.00, meta TEXT, " + kStamps),
        table("product_settings", "business_id INTEGER, modules TEXT, " + kStamps),
        table("purchases",
              "party_id INTEGER, business_id INTEGER, user_id INTEGER, tax_id INTEGER, "
              "discountAmount REAL DEFAULT 0.00, shipping_charge REAL DEFAULT 0, discount_percent REAL DEFAULT 0, "
              "discount_type TEXT DEFAULT 'flat', tax_amount REAL DEFAULT 0.00, dueAmount REAL DEFAULT 0.00, "
              "paidAmount REAL DEFAULT 0.00, change_amount REAL DEFAULT 0, totalAmount REAL DEFAULT 0.00, "
              "invoiceNumber TEXT, isPaid INTEGER DEFAULT 0, paymentType TEXT, payment_type_id INTEGER, "
              "purchaseDate TEXT, purchase_data TEXT, status TEXT, note TEXT, " + kStamps),
        table("purchase_details",
              "purchase_id INTEGER, product_id INTEGER, stock_id INTEGER, purchase_without_tax REAL DEFAULT 0, "
              "purchase_with_tax REAL DEFAULT 0, profit_percent REAL DEFAULT 0, mfg_date TEXT, "
              "sales_price REAL DEFAULT 0, wholesale_price REAL DEFAULT 0, dealer_price REAL DEFAULT 0, "
              "quantities REAL DEFAULT 0.00, batch_no TEXT, expire_date TEXT"),
        table("purchase_payment_types",
              "purchase_id INTEGER, payment_type_id INTEGER, amount REAL DEFAULT 0, ref_code TEXT, " + kStamps),
        table("purchase_returns",
              "business_id INTEGER, purchase_id INTEGER, invoice_no TEXT, return_date TEXT, " + kStamps),
        table("purchase_return_details",
              "business_id INTEGER, purchase_return_id INTEGER, purchase_detail_id INTEGER, "
              "return_amount REAL DEFAULT 0.00, return_qty REAL DEFAULT 0.00"),
        table("sales",
              "business_id INTEGER, party_id INTEGER, user_id INTEGER, tax_id INTEGER, "
              "discountAmount REAL DEFAULT 0.00, shipping_charge REAL DEFAULT 0, discount_percent REAL DEFAULT 0, "
              "discount_type TEXT DEFAULT 'flat', dueAmount REAL DEFAULT 0.00, isPaid INTEGER DEFAULT 0, "
              "tax_amount REAL DEFAULT 0.00, paidAmount REAL DEFAULT 0.00, change_amount REAL DEFAULT 0, "
              "totalAmount REAL DEFAULT 0.00, actual_total_amount REAL DEFAULT 0.00, "
              "rounding_amount REAL DEFAULT 0.00, rounding_option TEXT, lossProfit REAL DEFAULT 0.00, "
              "paymentType TEXT, payment_type_id INTEGER, invoiceNumber TEXT, saleDate TEXT, image TEXT, "
              "sale_data TEXT, status TEXT DEFAULT 'final', meta TEXT, " + kStamps),
        table("sale_details",
              "sale_id INTEGER, product_id INTEGER, stock_id INTEGER, price REAL DEFAULT 0.00, "
              "discount REAL DEFAULT 0, discount_percent REAL DEFAULT 0, discount_type TEXT DEFAULT 'flat', "
              "purchase_price REAL DEFAULT 0.00, lossProfit REAL DEFAULT 0.00, batch_no TEXT, expire_date TEXT, "
              "quantities REAL DEFAULT 0.00"),
        table("sale_payment_types",
              "sale_id INTEGER, payment_type_id INTEGER, amount REAL DEFAULT 0, ref_code TEXT, " + kStamps),
        table("sale_returns", "business_id INTEGER, sale_id INTEGER, invoice_no TEXT, return_date TEXT, refund REAL DEFAULT 0, " + kStamps),
        table("sale_return_details",
              "business_id INTEGER, sale_return_id INTEGER, sale_detail_id INTEGER, "
              "return_amount REAL DEFAULT 0.00, return_qty REAL DEFAULT 0.00"),
        table("stocks",
              "business_id INTEGER, product_id INTEGER, productStock REAL DEFAULT 0.00, batch_no TEXT, "
              "purchase_without_tax REAL DEFAULT 0, purchase_with_tax REAL DEFAULT 0, sales_price REAL DEFAULT 0, "
              "wholesale_price REAL DEFAULT 0, dealer_price REAL DEFAULT 0, profit_percent REAL DEFAULT 0, "
              "mfg_date TEXT, expire_date TEXT, " + kStamps),
        table("taxes",
              "name TEXT, business_id INTEGER, rate REAL DEFAULT 0, sub_tax TEXT, status INTEGER DEFAULT 1, " +
                  kStamps),
        table("units", "unitName TEXT, business_id INTEGER, status INTEGER DEFAULT 1, " + kStamps),
        table("users",
              "business_id INTEGER, email TEXT, name TEXT, role TEXT DEFAULT 'shop-owner', phone TEXT, "
              "image TEXT, lang TEXT, visibility TEXT, password TEXT, status TEXT, email_verified_at TEXT, "
              "remember_token TEXT, " + kStamps),
        table("user_currencies",
              "business_id INTEGER, currency_id INTEGER, name TEXT, country_name TEXT, code TEXT, rate REAL, "
              "symbol TEXT, position TEXT, " + kStamps),
    };
    return tables;
}

const std::vector<SchemaStatement>& migrationStatements() {
    static const std::vector<SchemaStatement> statements = {
        {"api_tokens",
         "CREATE TABLE IF NOT EXISTS api_tokens (token TEXT PRIMARY KEY, user_id INTEGER, created_at TEXT)"},
        {"app_kv", "CREATE TABLE IF NOT EXISTS app_kv (k TEXT PRIMARY KEY, v TEXT)"},
        table("prescriptions",
              "business_id INTEGER, rx_no TEXT, rx_date TEXT, patient_name TEXT, patient_age TEXT, "
              "patient_sex TEXT, patient_phone TEXT, prescriber_name TEXT, prescriber_reg_no TEXT, facility TEXT, "
              "diagnosis TEXT, items TEXT, dispensed_by TEXT, status TEXT DEFAULT 'Dispensed', notes TEXT, " +
                  kStamps),
        table("controlled_register",
              "business_id INTEGER, entry_date TEXT, drug_name TEXT, schedule TEXT, direction TEXT, "
              "quantity REAL DEFAULT 0, balance REAL DEFAULT 0, patient_name TEXT, patient_id_no TEXT, "
              "patient_address TEXT, prescriber_name TEXT, prescriber_reg_no TEXT, rx_no TEXT, "
              "supplier_invoice TEXT, pharmacist TEXT, notes TEXT, created_at TEXT"),
        table("insurance_claims",
              "business_id INTEGER, claim_date TEXT, insurer TEXT, scheme TEXT, member_no TEXT, patient_name TEXT, "
              "invoice_no TEXT, auth_code TEXT, claim_amount REAL DEFAULT 0, copay_amount REAL DEFAULT 0, "
              "paid_amount REAL DEFAULT 0, status TEXT DEFAULT 'Pending', notes TEXT, " + kStamps),
        table("day_closures",
              "business_id INTEGER, close_date TEXT, opening_float REAL DEFAULT 0, sales_total REAL DEFAULT 0, "
              "cash_sales REAL DEFAULT 0, mpesa_sales REAL DEFAULT 0, other_sales REAL DEFAULT 0, "
              "credit_sales REAL DEFAULT 0, due_collected REAL DEFAULT 0, expenses REAL DEFAULT 0, "
              "expected_cash REAL DEFAULT 0, counted_cash REAL DEFAULT 0, variance REAL DEFAULT 0, "
              "closed_by TEXT, notes TEXT, created_at TEXT"),
        table("stock_adjustments",
              "business_id INTEGER, stock_id INTEGER, product_id INTEGER, product_name TEXT, batch_no TEXT, "
              "system_qty REAL DEFAULT 0, counted_qty REAL DEFAULT 0, difference REAL DEFAULT 0, "
              "unit_cost REAL DEFAULT 0, reason TEXT, adjusted_by TEXT, adjust_date TEXT, created_at TEXT"),
        table("audit_log",
              "business_id INTEGER, at TEXT, user_id INTEGER, user_name TEXT, action TEXT, detail TEXT"),
        {"audit_no_update",
         "CREATE TRIGGER IF NOT EXISTS audit_no_update BEFORE UPDATE ON audit_log "
         "BEGIN SELECT RAISE(ABORT, 'The activity log cannot be changed'); END"},
        {"audit_no_delete",
         "CREATE TRIGGER IF NOT EXISTS audit_no_delete BEFORE DELETE ON audit_log "
         "WHEN (SELECT COUNT(*) FROM businesses WHERE id = OLD.business_id) > 0 "
         "BEGIN SELECT RAISE(ABORT, 'The activity log cannot be changed'); END"},
        table("product_packs",
              "business_id INTEGER, product_id INTEGER, name TEXT, units REAL DEFAULT 1, "
              "sell_price REAL DEFAULT 0, created_at TEXT"),
        table("patients",
              "business_id INTEGER, patient_name TEXT, phone TEXT, dob TEXT, sex TEXT, id_no TEXT, "
              "allergies TEXT, conditions TEXT, current_meds TEXT, insurer TEXT, member_no TEXT, notes TEXT, "
              "created_at TEXT"),
        table("refills",
              "business_id INTEGER, patient_name TEXT, phone TEXT, medicine TEXT, quantity TEXT, "
              "every_days REAL DEFAULT 30, next_due TEXT, status TEXT DEFAULT 'Active', notes TEXT, "
              "created_at TEXT"),
        table("shifts",
              "business_id INTEGER, opened_by TEXT, opened_at TEXT, opening_float REAL DEFAULT 0, closed_by TEXT, "
              "closed_at TEXT, sales_total REAL DEFAULT 0, cash_sales REAL DEFAULT 0, mpesa_sales REAL DEFAULT 0, "
              "other_sales REAL DEFAULT 0, cash_in REAL DEFAULT 0, cash_out REAL DEFAULT 0, "
              "expected_cash REAL DEFAULT 0, counted_cash REAL DEFAULT 0, variance REAL DEFAULT 0, notes TEXT"),
        table("documents",
              "business_id INTEGER, doc_type TEXT, doc_no TEXT, party_id INTEGER, party_name TEXT, doc_date TEXT, "
              "status TEXT, lines TEXT, notes TEXT, total REAL DEFAULT 0, created_by TEXT, " + kStamps),
        table("loyalty_ledger",
              "business_id INTEGER, party_id INTEGER, sale_id INTEGER, points REAL DEFAULT 0, kind TEXT, "
              "note TEXT, created_by TEXT, created_at TEXT"),
        table("batch_holds",
              "business_id INTEGER, product_id INTEGER, product_name TEXT, batch_no TEXT, reason TEXT, "
              "reference TEXT, held_by TEXT, held_at TEXT"),
        table("health_checks",
              "business_id INTEGER, check_date TEXT, patient_name TEXT, phone TEXT, service TEXT, reading TEXT, "
              "fee REAL DEFAULT 0, advice TEXT, done_by TEXT, created_at TEXT"),
        table("adr_reports",
              "business_id INTEGER, report_date TEXT, patient_name TEXT, age TEXT, sex TEXT, phone TEXT, "
              "suspect_drug TEXT, batch_no TEXT, reaction TEXT, onset_date TEXT, severity TEXT, outcome TEXT, "
              "action_taken TEXT, ppb_status TEXT, reporter TEXT, notes TEXT, created_at TEXT"),
        table("fridge_log",
              "business_id INTEGER, log_date TEXT, session TEXT, unit TEXT, temp_c REAL DEFAULT 0, status TEXT, "
              "checked_by TEXT, notes TEXT, created_at TEXT"),
        table("mpesa_messages",
              "business_id INTEGER, code TEXT, amount REAL DEFAULT 0, sender TEXT, phone TEXT, received TEXT, "
              "matched_sale_id INTEGER, matched_invoice TEXT, created_at TEXT, UNIQUE(business_id, code)"),
        index("idx_audit_business", "audit_log(business_id, id)"),
        index("idx_packs_product", "product_packs(product_id)"),
        index("idx_holds_product", "batch_holds(product_id)"),
        index("idx_patients_phone", "patients(phone)"),
        index("idx_stocks_product", "stocks(product_id)"),
        index("idx_stocks_business", "stocks(business_id)"),
        index("idx_stocks_expiry", "stocks(expire_date)"),
        // Every figure the medicines page sums per medicine (stock, next
        // expiry, highest cost and price, batch numbers), so its one pass over the
        // catalogue reads this index in medicine order and no batch row.
        index("idx_stocks_figures", "stocks(product_id, productStock, expire_date, purchase_with_tax, sales_price, batch_no)"),
        index("idx_products_business", "products(business_id)"),
        index("idx_products_name", "products(productName)"),
        index("idx_products_code", "products(productCode)"),
        index("idx_sales_business", "sales(business_id)"),
        index("idx_sales_date", "sales(saleDate)"),
        index("idx_sale_details", "sale_details(sale_id)"),
        index("idx_purchases_business", "purchases(business_id)"),
        index("idx_purchase_details", "purchase_details(purchase_id)"),
        index("idx_parties_business", "parties(business_id)"),
        // What every sale and return looks up by its sale: its payments, its
        // loyalty rows and its returns. The payments index carries the type
        // and amount, so the sales report's payment totals read it alone; the
        // row id right after the sale keeps one sale's payments in the order
        // they were written.
        index("idx_sale_payments", "sale_payment_types(sale_id, id, payment_type_id, amount)"),
        index("idx_loyalty_sale", "loyalty_ledger(sale_id)"),
        index("idx_sale_returns_sale", "sale_returns(sale_id)"),
        // Whether a sale is still there, by its id alone: a narrow index
        // whose pages hold thousands of ids, where the sales' own rows hold
        // a few dozen. The returns report checks every return of a period
        // against its sale this way.
        index("idx_sales_id", "sales(id)"),
        // A business's sales of a period with the amounts the reports add
        // up (the bill discount too, which the sales by medicine and by
        // category spread over the lines, and the cashier the sales by
        // cashier group by), so their totals and counts read the index
        // instead of every sale row of the period.
        {"idx_sales_period", "DROP INDEX IF EXISTS idx_sales_period"}, // without the discount and the cashier
        {"idx_sales_period_figures", "DROP INDEX IF EXISTS idx_sales_period_figures"}, // without the cashier
        index("idx_sales_period_sums",
              "sales(business_id, saleDate, totalAmount, paidAmount, dueAmount, lossProfit, discountAmount, user_id)"),
        // A business's medicines in name order, letter case aside: the till's
        // list of what is in stock stops at its 80th row instead of sorting
        // the whole catalogue.
        index("idx_products_listing", "products(business_id, productName COLLATE NOCASE)"),
        // The prefix and the number after it of each numbered document,
        // written as the numbering reads them: every new number is the
        // highest of the business's documents with that prefix plus one,
        // read afresh each time in one step down this index. The prefix is
        // part of the key because a table may hold other numbers too (debt
        // payments keep the number of the invoice they paid).
        {"idx_sales_number", "DROP INDEX IF EXISTS idx_sales_number"}, // the number without its prefix
        index("idx_sales_numbering",
              "sales(business_id, UPPER(SUBSTR(invoiceNumber, 1, 2)), CAST(SUBSTR(invoiceNumber, 3) AS INTEGER))"),
        index("idx_purchases_numbering",
              "purchases(business_id, UPPER(SUBSTR(invoiceNumber, 1, 2)), CAST(SUBSTR(invoiceNumber, 3) AS INTEGER))"),
        index("idx_sale_returns_numbering",
              "sale_returns(business_id, UPPER(SUBSTR(invoice_no, 1, 3)), CAST(SUBSTR(invoice_no, 4) AS INTEGER))"),
        index("idx_purchase_returns_numbering",
              "purchase_returns(business_id, UPPER(SUBSTR(invoice_no, 1, 3)), CAST(SUBSTR(invoice_no, 4) AS INTEGER))"),
        index("idx_due_collects_numbering", "due_collects(business_id, UPPER(SUBSTR(invoiceNumber, 1, 2)), "
                                            "CAST(SUBSTR(invoiceNumber, 3) AS INTEGER))"),
        // A customer's or a supplier's documents: their open invoices, and
        // the checks before their balance is edited or they are deleted.
        index("idx_sales_party", "sales(party_id)"),
        index("idx_purchases_party", "purchases(party_id)"),
        // The sale and purchase lines of a medicine and of a batch: the
        // checks before either is deleted.
        index("idx_sale_details_product", "sale_details(product_id)"),
        index("idx_sale_details_stock", "sale_details(stock_id)"),
        index("idx_purchase_details_product", "purchase_details(product_id)"),
        {"idx_purchase_details_stock", "DROP INDEX IF EXISTS idx_purchase_details_stock"}, // now with the purchase
        // A business's walk-in sales that still have a balance, newest first:
        // the invoice-wise dues count and page them here, not among every sale.
        index("idx_sales_walk_in_due", "sales(business_id, id) WHERE party_id IS NULL AND dueAmount>0"),
        // What a return reads of its document: what each line gave back so
        // far, and the debt payments the document brought in.
        index("idx_sale_return_lines", "sale_return_details(sale_detail_id, return_qty, return_amount)"),
        index("idx_purchase_return_lines", "purchase_return_details(purchase_detail_id, return_qty, return_amount)"),
        index("idx_due_collects_sale", "due_collects(sale_id, payDueAmount)"),
        index("idx_due_collects_purchase", "due_collects(purchase_id, payDueAmount)"),
        // The reads that run after every committed write (the dashboard and
        // the alerts) find what they need here without reading the rows:
        // the sales still owed, which are few (customers owing for more than
        // 60 days); the batches in stock by expiry, with what the stock
        // value and the low-stock sums take; each medicine's stock in hand;
        // a sale's lines with what the best sellers and the sales by
        // medicine and by category add up (with the cost and profit, so the
        // year's half a million lines are read from the index alone); the
        // medicines with a reorder level.
        index("idx_sales_owed", "sales(business_id, saleDate, party_id) WHERE dueAmount > 0"),
        index("idx_stocks_in_stock",
              "stocks(business_id, expire_date, product_id, productStock, purchase_with_tax) WHERE productStock > 0"),
        index("idx_stocks_product_in_stock", "stocks(product_id, productStock) WHERE productStock > 0"),
        // A batch named by its medicine and number, as each line of a sale
        // names it: one seek, where a busy medicine's years of deliveries
        // leave hundreds of batches to step through by the medicine alone.
        index("idx_stocks_batch", "stocks(product_id, batch_no)"),
        // The stock in hand added up by medicine (stock valuation, dead
        // stock): the batches in stock read in medicine order from the index
        // alone, with no sort of every batch first.
        index("idx_stocks_medicine_figures",
              "stocks(business_id, product_id, productStock, purchase_with_tax, sales_price, expire_date) "
              "WHERE productStock > 0"),
        {"idx_sale_lines", "DROP INDEX IF EXISTS idx_sale_lines"}, // the same without the cost and profit
        index("idx_sale_lines_figures",
              "sale_details(sale_id, product_id, quantities, price, discount, purchase_price, lossProfit)"),
        index("idx_products_reorder", "products(business_id, id, alert_qty, productName) WHERE alert_qty > 0"),
        // A party's documents with what the customers and suppliers list
        // adds up (spent, last visit), and its open invoices by date with
        // their dues (the payment dialog and the ageing of the debts): each
        // party's figures read a short run of one index, not its rows.
        index("idx_sales_party_spend", "sales(party_id, saleDate, totalAmount)"),
        index("idx_purchases_party_spend", "purchases(party_id, purchaseDate, totalAmount)"),
        index("idx_sales_party_open", "sales(party_id, saleDate, dueAmount) WHERE dueAmount > 0"),
        index("idx_purchases_party_open", "purchases(party_id, purchaseDate, dueAmount) WHERE dueAmount > 0"),
        // A party's statement: the returns of its documents with what each
        // gave back (its debt payments: idx_due_collects_statement); the
        // purchases of a period, newest first, for the purchase history.
        index("idx_purchase_returns_purchase", "purchase_returns(purchase_id)"),
        index("idx_purchase_return_details_return", "purchase_return_details(purchase_return_id, return_amount)"),
        index("idx_sale_return_details_return", "sale_return_details(sale_return_id, return_amount)"),
        index("idx_purchases_period", "purchases(business_id, purchaseDate)"),
        // One open shift per business. A file from before this rule may hold
        // several: the older ones are closed first (their rows kept, marked
        // in the notes), the newest stays open as the screen always showed it.
        {"shifts_older_open",
         "UPDATE shifts SET closed_at = COALESCE(opened_at, ''), closed_by = '', "
         "notes = 'Closed on upgrade: a newer shift was open' "
         "WHERE closed_at IS NULL AND EXISTS (SELECT 1 FROM shifts n WHERE n.business_id = shifts.business_id "
         "AND n.closed_at IS NULL AND n.id > shifts.id)"},
        {"idx_shifts_one_open",
         "CREATE UNIQUE INDEX IF NOT EXISTS idx_shifts_one_open ON shifts(business_id) WHERE closed_at IS NULL"},
        // What the open shift has taken: the sales recorded since it opened,
        // with their totals, read from the index alone.
        index("idx_sales_recorded", "sales(business_id, created_at, totalAmount)"),
        // The M-Pesa messages of a business, latest first, and those of a day.
        index("idx_mpesa_received", "mpesa_messages(business_id, received, amount)"),
        // Whether a sale is claimed by a message already: asked of every
        // candidate sale when a message is matched by its amount.
        index("idx_mpesa_matched", "mpesa_messages(matched_sale_id)"),
        // A sale's day is its saleDate's; a sale without one (written by an
        // older program or imported) takes the time it was recorded, so every
        // filter of sales by day is a range of saleDate that the indexes serve.
        {"sales_undated",
         "UPDATE sales SET saleDate = created_at WHERE (saleDate IS NULL OR saleDate = '') "
         "AND COALESCE(created_at, '') <> ''"},
        // Stock corrections: a business's newest first (the stock take's
        // history), and those of a medicine (its stock card), read from the
        // index instead of every correction of every business.
        index("idx_adjustments_business", "stock_adjustments(business_id, id)"),
        index("idx_adjustments_product", "stock_adjustments(product_id, business_id)"),
        // A business's purchase orders or quotations, newest first; and the
        // number after the type of every document, which the next number
        // is read from in one step.
        index("idx_documents_list", "documents(business_id, doc_type, id)"),
        index("idx_documents_numbering",
              "documents(CAST(SUBSTR(doc_no, INSTR(doc_no, '-') + 1) AS INTEGER)) WHERE INSTR(doc_no, '-') > 0"),
        // The purchase lines of a batch with their purchase: the newest
        // purchase that made a batch (its supplier, on the expired and
        // recalled list) is the last entry of the batch's run, and the
        // checks before a batch is deleted read the same run.
        index("idx_purchase_details_batch", "purchase_details(stock_id, purchase_id)"),
        // Each customer's points with the business, so a balance, and the
        // loyalty list's balances of every customer, are summed from this
        // index alone instead of every loyalty row.
        {"idx_loyalty_party", "DROP INDEX IF EXISTS idx_loyalty_party"}, // the customer alone
        index("idx_loyalty_balances", "loyalty_ledger(party_id, business_id, points)"),
        // The money and the corrections of a period (the day end, the
        // dashboard, Profit & Loss, the expenses page, the debt collections
        // and stock losses reports) as a range of their date, and the last
        // day closings, instead of every row the business ever wrote.
        index("idx_expenses_period", "expenses(business_id, expenseDate)"),
        index("idx_incomes_period", "incomes(business_id, incomeDate)"),
        index("idx_due_collects_period", "due_collects(business_id, paymentDate)"),
        index("idx_adjustments_period", "stock_adjustments(business_id, adjust_date)"),
        index("idx_purchase_returns_day", "purchase_returns(business_id, return_date)"),
        index("idx_day_closures_business", "day_closures(business_id, close_date)"),
        // The money pages and the debt payments' page, newest first: the
        // business's rows in the order they were written, so a page of ten
        // stops after ten.
        index("idx_expenses_business", "expenses(business_id)"),
        index("idx_incomes_business", "incomes(business_id)"),
        index("idx_due_collects_business", "due_collects(business_id)"),
        // A party's debt payments in the order they were written: its
        // statement.
        {"idx_due_collects_party", "DROP INDEX IF EXISTS idx_due_collects_party"}, // by date, not by business
        index("idx_due_collects_statement", "due_collects(party_id, business_id)"),
        // Quantities a price-list import set on batches it did not add: the
        // import's own movement, kept apart from the stock-take corrections
        // so the stock losses never count them; a medicine's are read for
        // its stock card.
        table("stock_imports",
              "business_id INTEGER, stock_id INTEGER, product_id INTEGER, product_name TEXT, batch_no TEXT, "
              "before_qty REAL DEFAULT 0, after_qty REAL DEFAULT 0, difference REAL DEFAULT 0, "
              "unit_cost REAL DEFAULT 0, imported_by TEXT, import_date TEXT, created_at TEXT"),
        index("idx_stock_imports_product", "stock_imports(product_id, business_id)"),
        // The answers of writes sent with a request id, kept for a retry of
        // the same write; the oldest are forgotten by their time.
        {"request_answers",
         "CREATE TABLE IF NOT EXISTS request_answers (request_id TEXT PRIMARY KEY, status INTEGER, body TEXT, at TEXT)"},
        index("idx_request_answers_at", "request_answers(at)"),
    };
    return statements;
}

const std::vector<AddedColumn>& partyAddedColumns() {
    static const std::vector<AddedColumn> columns = {
        {"credit_limit", "REAL DEFAULT 0"}, {"dob", "TEXT"},       {"sex", "TEXT"},
        {"id_no", "TEXT"},                  {"allergies", "TEXT"}, {"conditions", "TEXT"},
        {"current_meds", "TEXT"},           {"insurer", "TEXT"},   {"member_no", "TEXT"},
        {"medical_notes", "TEXT"},
    };
    return columns;
}

const std::vector<SchemaStatement>& registerStatements() {
    static const std::vector<SchemaStatement> statements = {
        // The controlled-drug register only grows: a movement once written is
        // never changed, so every running balance stays as it was computed.
        // Rows go only with their business.
        {"controlled_no_update",
         "CREATE TRIGGER IF NOT EXISTS controlled_no_update BEFORE UPDATE ON controlled_register "
         "BEGIN SELECT RAISE(ABORT, 'The controlled drugs register cannot be changed'); END"},
        {"controlled_no_delete",
         "CREATE TRIGGER IF NOT EXISTS controlled_no_delete BEFORE DELETE ON controlled_register "
         "WHEN (SELECT COUNT(*) FROM businesses WHERE id = OLD.business_id) > 0 "
         "BEGIN SELECT RAISE(ABORT, 'The controlled drugs register cannot be changed'); END"},
        // The newest movement of a drug: its running balance.
        index("idx_controlled_drug", "controlled_register(business_id, lower(drug_name), id)"),
        // The register lists: a business's newest entries first.
        index("idx_controlled_business", "controlled_register(business_id, id)"),
        index("idx_prescriptions_business", "prescriptions(business_id, id)"),
    };
    return statements;
}

const std::vector<std::string>& registerTables() {
    static const std::vector<std::string> tables = {"prescriptions", "controlled_register", "insurance_claims",
                                                    "refills",       "health_checks",       "adr_reports"};
    return tables;
}

} // namespace tillora
