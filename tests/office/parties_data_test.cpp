// Customers, suppliers and their debts, the logic under the screens: how a
// payment is spread, which parties a chip and a search list, the party form's
// refusals, the ageing of unpaid invoices, and the health record's reads.
#include "desk/formats.h"
#include "desk/kit/kit_fixture.h"
#include "office/parties_data.h"
#include "store/api.h"
#include "store/clock.h"
#include "store/errors.h"

#include <gtest/gtest.h>

namespace tillora::test {
namespace {

class PartiesDataTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        biz = signIn();
        // Made through the API, so the id comes from the answer's data; the walk-in test pays into
        // it.
        cash = asInt(Api::post("payment-types", Json{{"name", "Cash"}})["data"]["id"]);
    }
    int64_t insert(const std::string& sql, const Args& args = {}) {
        db().run(sql, args);
        // Holds good only straight after the insert, before another statement adds a row.
        return db().lastInsertId();
    }
    int64_t party(const std::string& name, const std::string& phone, const std::string& type = "Retailer") {
        // Parties go in through the API as the form would send them, while the sales below are
        // written straight to the table. The tests therefore set a party's due themselves with an
        // UPDATE.
        return asInt(Api::form("parties", {{"name", name}, {"phone", phone}, {"type", type}})["data"]["id"]);
    }
    int64_t sale(int64_t partyId, const std::string& number, double total, double due, const std::string& date) {
        // A party id of 0 becomes a null, which stores a sale without a party: a walk-in receipt.
        const Json p = partyId ? Json(partyId) : Json();
        return insert("INSERT INTO sales (business_id, party_id, invoiceNumber, totalAmount, dueAmount, saleDate) "
                      "VALUES (?, ?, ?, ?, ?, ?)",
                      {biz, p, number, total, due, date});
    }
    // `due` and `opening` are given in shillings and turned into cents here, but the amounts in
    // `invoices` are in cents already: {"S-00001", 100000} is an invoice of 1,000.00.
    PaymentSetup setup(double due, std::vector<OpenInvoice> invoices, double opening = 0) {
        PaymentSetup s;
        // Rounds to the nearest cent. A plain cast would cut off, and a product that lands just
        // under a whole number would lose a cent.
        s.dueCents = std::llround(due * 100);
        s.openingCents = std::llround(opening * 100);
        s.invoices = std::move(invoices);
        return s;
    }
    // Runs the call and gives back the message of its UserError. Another kind of exception is not
    // caught and fails the test; a call that goes through gives a text that no expected message
    // equals.
    static QString refusal(const std::function<void()>& call) {
        try {
            call();
        } catch (const UserError& e) {
            return e.message();
        }
        return QStringLiteral("(not refused)");
    }
    static QStringList names(const std::vector<Json>& rows) {
        QStringList out;
        for (const Json& r : rows) out << partyText(r, "name");
        return out;
    }

    int64_t biz = 0;
    int64_t cash = 0;
};

TEST_F(PartiesDataTest, a_payment_is_spread_oldest_invoice_first_in_whole_cents) {
    const PaymentSetup twoInvoices = setup(3000, {{"S-00001", 100000}, {"S-00002", 200000}});
    const PaymentSetup openingOnly = setup(500, {}, 500);
    // 1,000 + 2,000 on invoices and 500 of opening balance make up the due of 3,500.
    const PaymentSetup withOpening = setup(3500, {{"S-00001", 100000}, {"S-00002", 200000}}, 500);
    using P = PaymentPiece;
    // Pieces come in the order they are paid. For 3250.50 the invoices take 1,000 and 2,000, and
    // the remaining 250.50 goes on the opening balance, a piece with no invoice number. 3000.004
    // rounds to 300,000 cents and so is still within the balance.
    const struct {
        const PaymentSetup* setup;
        const char* typed;
        std::vector<PaymentPiece> pieces;
    } cases[] = {
        {&twoInvoices, "1500", {P{100000, "S-00001"}, P{50000, "S-00002"}}},
        {&twoInvoices, "1,500", {P{100000, "S-00001"}, P{50000, "S-00002"}}},
        {&twoInvoices, "3000", {P{100000, "S-00001"}, P{200000, "S-00002"}}}, // no opening-balance piece
        {&twoInvoices, "3000.004", {P{100000, "S-00001"}, P{200000, "S-00002"}}},
        {&openingOnly, "200", {P{20000, std::nullopt}}},
        {&withOpening, "3250.50", {P{100000, "S-00001"}, P{200000, "S-00002"}, P{25050, std::nullopt}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(planPayment(*c.setup, QString::fromUtf8(c.typed)), c.pieces);
    }
    // Half a cent and more is a cent: 3,000.005 is more than 3,000.00.
    for (const char* over : {"3000.02", "3,000.005", "3000.01"})
        EXPECT_EQ(refusal([&] { planPayment(twoInvoices, QString::fromUtf8(over)); }),
                  "That is more than the balance of KSh 3,000.00.")
            << over;
    // 0.004 is above zero as typed but rounds to 0 cents, so it is refused like an empty field.
    // "1.2.3" is no number and must not be read as 1.2.
    for (const char* none : {"", "0", "-0", "-5", "abc", "0.004", "1.2.3"})
        EXPECT_EQ(refusal([&] { planPayment(twoInvoices, QString::fromUtf8(none)); }), "Enter the amount.") << none;
}

TEST_F(PartiesDataTest, the_payment_setup_reads_the_partys_own_documents_and_fresh_balance) {
    const int64_t customer = party("Wanjiru", "0712345678");
    const int64_t supplier = party("Dawa Ltd", "0733000000", "Supplier");
    sale(customer, "S-00002", 2000, 2000, "2026-03-02 10:00:00");
    sale(customer, "S-00003", 50, 0, "2026-03-03 10:00:00"); // paid: not open
    insert("INSERT INTO purchases (business_id, party_id, invoiceNumber, totalAmount, dueAmount, purchaseDate) "
           "VALUES (?, ?, 'P-00001', 800, 800, '2026-03-01')",
           {biz, supplier});
    // 2,000 open on S-00002 and 500 of opening balance give the 2,500. S-00003 is paid and adds
    // nothing.
    db().run("UPDATE parties SET due=2500, opening_balance=500 WHERE id=?", {customer});
    // The caller's row is stale; the balance is read afresh.
    const PaymentSetup c = loadPaymentSetup(db(), biz, Json{{"id", customer}, {"name", "Wanjiru"}, {"type", "Retailer"}, {"due", 1}});
    EXPECT_EQ(paymentTitle(c), "Payment from Wanjiru");
    ASSERT_EQ(c.invoices.size(), 1u);
    EXPECT_EQ(c.invoices[0].number, "S-00002");
    EXPECT_EQ(paymentBalanceLine(c),
              "Balance KSh 2,500.00 across 1 invoice(s) and an opening balance of KSh 500.00.");
    // The type decides which documents are read: purchases for a supplier, sales for a customer.
    // This row carries no due at all, which does no harm as the balance is read from the table.
    const PaymentSetup s = loadPaymentSetup(db(), biz, Json{{"id", supplier}, {"name", "Dawa Ltd"}, {"type", "Supplier"}});
    EXPECT_EQ(paymentTitle(s), "Pay Dawa Ltd");
    ASSERT_EQ(s.invoices.size(), 1u);
    EXPECT_EQ(s.invoices[0].number, "P-00001");
    // A payment with no payment method to put it in is refused before anything is sent.
    EXPECT_EQ(refusal([&] { recordPaymentPieces(c, Json(), {{10000, "S-00002"}}, Clock::now()); }), noPaymentTypeText());
    // The message alone would not prove it: the count shows that no piece was booked before the
    // refusal.
    EXPECT_EQ(db().count("SELECT COUNT(*) FROM due_collects"), 0);
}

TEST_F(PartiesDataTest, chips_and_search_pick_the_parties_of_the_mode) {
    // Written in lower case on purpose: sorted by bytes it would come after Chebet.
    const int64_t a = party("achieng", "0712000001");
    const int64_t b = party("Baraka", "0722000002");
    const int64_t c = party("Chebet", "0733000003");
    party("Dawa Ltd", "0712999999", "Supplier");
    // Each customer holds 0712 in another place: achieng at the start of the phone, Baraka inside
    // the ID number 29071200, Chebet in the member number. The supplier's phone has it too, but a
    // customer search must leave her out.
    const struct {
        int64_t id;
        const char* allergies;
        double due, limit;
        const char* idNo;
        const char* member;
    } data[] = {{a, "None", 500, 0, "", ""}, {b, "penicillin", 900, 500, "29071200", ""}, {c, " NO ", 0, 100, "", "SHA-0712"}};
    for (const auto& d : data)
        db().run("UPDATE parties SET allergies=?, due=?, credit_limit=?, id_no=?, member_no=? WHERE id=?",
                 {d.allergies, d.due, d.limit, d.idNo, d.member, d.id});
    // Two paid sales: together they give the 200 spent, and the later one gives the last date.
    sale(a, "S-00001", 120, 0, "2026-03-01 09:00:00");
    sale(a, "S-00002", 80, 0, "2026-03-05 09:00:00");

    // Gives the names listed for a chip, a search and a mode, in the order loadParties returns
    // them.
    const auto list = [&](const char* chip, const char* search = "", bool suppliers = false) {
        return names(loadParties(db(), biz, PartiesQuery{suppliers, QString::fromUtf8(search), QString::fromUtf8(chip)}));
    };
    EXPECT_EQ(list("All"), (QStringList{"achieng", "Baraka", "Chebet"})) << "by name, letter case aside";
    // Achieng owes 500 and Baraka 900; Chebet owes nothing.
    EXPECT_EQ(list("Owing"), (QStringList{"achieng", "Baraka"}));
    // "None" and " NO " are filled in but mean no allergy, so a test for a non-empty field would
    // wrongly list all three.
    EXPECT_EQ(list("Allergies"), QStringList{"Baraka"});
    EXPECT_EQ(list("Over limit"), QStringList{"Baraka"}) << "a limit of 0 is no limit";
    EXPECT_EQ(list("All", "0712"), (QStringList{"achieng", "Baraka", "Chebet"})) << "phone, ID and member number";
    EXPECT_EQ(list("All", "", true), QStringList{"Dawa Ltd"});
    // A query left at its defaults lists the customers unfiltered, so the first row is achieng
    // again.
    const Json first = loadParties(db(), biz, PartiesQuery{})[0];
    EXPECT_EQ(asNum(first["spent"]), 200);
    EXPECT_EQ(partyText(first, "last"), "2026-03-05 09:00:00");
    // 500 + 900 + 0 owed by the three customers.
    EXPECT_EQ(partiesSubtitle(false, loadParties(db(), biz, PartiesQuery{})),
              QString::fromUtf8("3 customers \u00B7 owed to us KSh 1,400.00"));
    // Letter case and blanks around the word do not matter, and the Swahili word for none counts
    // as well.
    for (const char* t : {"None", "nil", "NO", "", "  ", "Hakuna"}) EXPECT_FALSE(realAllergy(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(realAllergy("penicillin"));
}

TEST_F(PartiesDataTest, the_party_form_refuses_what_cannot_be_stored) {
    const QDateTime now = Clock::now();
    // Starts from the blank form of a new customer and overwrites just the given fields, so each
    // case below differs from a valid form in the one thing it tests.
    const auto form = [](std::map<std::string, QString> values, QString limit = "0") {
        PartyForm f = startingPartyForm(Json(), false);
        for (auto& [k, v] : values) f.fields[k] = v;
        f.creditLimit = limit;
        return f;
    };
    const std::map<std::string, QString> ok = {{"name", "Wanjiru"}, {"phone", "0712345678"}};
    // The edges lie right beside the allowed range: 1899-12-31 is a day too early, 2026-03-11 is
    // the day after the test clock's today, and 1,000,000,000.01 is one cent over the limit. A
    // phone of blanks counts as empty.
    const struct {
        std::map<std::string, QString> values;
        QString limit;
        QString message;
    } refused[] = {
        {{{"name", "Wanjiru"}, {"phone", "  "}}, "0", "Name and phone are needed."},
        {{{"name", ""}, {"phone", "0712"}}, "0", "Name and phone are needed."},
        {{{"name", "W"}, {"phone", "1"}, {"dob", "1899-12-31"}}, "0", "Type the date of birth as YYYY-MM-DD, between 1900 and today."},
        {{{"name", "W"}, {"phone", "1"}, {"dob", "2026-03-11"}}, "0", "Type the date of birth as YYYY-MM-DD, between 1900 and today."},
        {{{"name", "W"}, {"phone", "1"}, {"dob", "12/03/1990"}}, "0", "Type the date of birth as YYYY-MM-DD, between 1900 and today."},
        {ok, "-100", "The credit limit cannot be below 0."},
        {ok, "12abc", "\"12abc\" is not a number. Type the credit limit in figures."},
        {ok, "1,000,000,000.01", "The credit limit cannot be above 1,000,000,000."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message.toStdString());
        // The second argument picks suppliers, the third says the party is new. `now` is handed
        // in, so "today" for the birth date follows the caller's clock.
        EXPECT_EQ(refusal([&] { partyFormBody(form(c.values, c.limit), false, true, now); }), c.message);
    }
    std::map<std::string, QString> born = ok;
    born["dob"] = "1990-01-31";
    const FormFields created = partyFormBody(form(born, "1,500"), false, true, now);
    // An optional tells a field that is not sent from one sent empty, which the checks on `due`
    // and `credit_limit` depend on.
    const auto has = [](const FormFields& body, const std::string& key) {
        for (const auto& [k, v] : body)
            if (k == key) return std::optional<std::string>(v);
        return std::optional<std::string>();
    };
    // The typed "1,500" is sent without its comma and with two decimals.
    EXPECT_EQ(has(created, "credit_limit"), "1500.00");
    EXPECT_EQ(has(created, "due"), "0.00");
    EXPECT_EQ(has(created, "type"), "Retailer");
    EXPECT_FALSE(has(partyFormBody(form(ok), false, false, now), "due")) << "an edit never sends the balance";
    // A supplier has no credit limit, so the field is left out rather than sent as 0.
    EXPECT_FALSE(has(partyFormBody(form(ok), true, false, now), "credit_limit"));
    EXPECT_EQ(has(partyFormBody(form(ok), true, false, now), "type"), "Supplier");

    // The same phone written in its other form is the same customer.
    savePartyForm(form(ok), false, Json(), now);
    // 254712345678 is 0712345678 with the country code 254 in place of the leading 0.
    std::map<std::string, QString> again = {{"name", "Another"}, {"phone", "254712345678"}};
    try {
        savePartyForm(form(again), false, Json(), now);
        // Reached only if the save goes through; without it a duplicate that was accepted would
        // pass the test.
        ADD_FAILURE() << "not refused";
    } catch (const ApiException& e) {
        // This refusal comes from the API and not from the form's own checks, hence the other
        // exception type.
        EXPECT_EQ(e.message(), "A customer or supplier with this phone number already exists.");
    }
}

// Ages are whole days from `today`; a date after today or one that does not
// read is counted with the newest, so every row's buckets and opening
// balance make up its due.
TEST_F(PartiesDataTest, unpaid_invoices_are_aged_in_four_buckets_that_add_up_to_the_due) {
    const QDate today(2026, 12, 13);
    const int64_t c = party("Wanjiru", "0712345678");
    // Each due is another power of two, so a bucket's sum tells exactly which invoices fell into
    // it. The dates lie at the edges: 2026-11-13 is 30 days old, 2026-09-14 is 90 and 2026-09-13
    // is 91.
    const struct {
        const char* date;
        double due;
    } invoices[] = {{"2026-11-10 10:00:00", 1},   {"2026-11-13T08:00:00", 2}, {"2026-09-12", 4},
                    {"2026-09-13", 8},            {"2026-09-14", 16},         {"2026-12-20", 32},
                    {"", 64},                     {"2026-12-13 18:00:00", 128}};
    int n = 0;
    for (const auto& i : invoices) sale(c, "S-" + std::to_string(++n), i.due, i.due, i.date);
    sale(c, "S-99", 1000, 0, "2025-01-01"); // paid: not aged
    // The eight open invoices add up to 255; with the opening balance of 300 the due is 555.
    db().run("UPDATE parties SET due=?, opening_balance=300 WHERE id=?", {255 + 300, c});
    const int64_t openingOnly = party("Otieno", "0722000000");
    db().run("UPDATE parties SET due=50, opening_balance=50 WHERE id=?", {openingOnly});
    // Has an open invoice but a due of 0: the party's own balance decides who is listed, not the
    // invoices.
    const int64_t settled = party("Kamau", "0733000000");
    sale(settled, "S-50", 10, 10, "2026-12-01");
    db().run("UPDATE parties SET due=0 WHERE id=?", {settled});

    const std::vector<Json> rows = loadAgeing(db(), biz, false, today);
    ASSERT_EQ(names(rows), (QStringList{"Wanjiru", "Otieno"})) << "most owed first; nobody with nothing owed";
    const Json& w = rows[0];
    // 30 days old, a week ahead, without a date, and from today: these four make up the newest
    // bucket, 226.
    EXPECT_EQ(asNum(w["d30"]), 2 + 32 + 64 + 128);
    // The invoice of 2026-11-10 alone, 33 days old.
    EXPECT_EQ(asNum(w["d60"]), 1);
    EXPECT_EQ(asNum(w["d90"]), 16);
    // 92 and 91 days old; day 90 itself still belongs to the bucket before.
    EXPECT_EQ(asNum(w["d90plus"]), 4 + 8);
    for (const Json& r : rows) {
        SCOPED_TRACE(partyText(r, "name").toStdString());
        // For Wanjiru 226 + 1 + 16 + 12 + 300 = 555; for Otieno four empty buckets and 50 of
        // opening balance.
        EXPECT_EQ(columnSum({r}, "d30") + columnSum({r}, "d60") + columnSum({r}, "d90") + columnSum({r}, "d90plus") +
                      columnSum({r}, "opening_balance"),
                  columnSum({r}, "due"));
    }
    EXPECT_EQ(asNum(rows[1]["d30"]) + asNum(rows[1]["d90plus"]), 0);
    EXPECT_TRUE(loadAgeing(db(), biz, true, today).empty());
    EXPECT_EQ(debtReminderText(w, "Afya Chemist"),
              "Hello Wanjiru, a friendly reminder from Afya Chemist: your balance is KSh 555.00. Thank you.");
}

TEST_F(PartiesDataTest, a_walk_in_collection_is_sent_to_the_cent) {
    sale(0, "S-00007", 100.46, 100.46, "2026-03-01 10:00:00");
    // Fully paid, so it must not be listed for collection.
    sale(0, "S-00008", 10, 0, "2026-03-01 10:00:00");
    const std::vector<Json> walkIns = loadWalkIns(db(), biz);
    ASSERT_EQ(walkIns.size(), 1u);
    for (const char* none : {"", "0", "-3", "abc"})
        EXPECT_EQ(refusal([&] { collectWalkIn(walkIns[0], QString::fromUtf8(none), Json(cash), Clock::now()); }),
                  "Enter the amount.");
    // 100.456 goes out as 100.46, exactly what is due. Sent as typed it would be more than the
    // receipt owes; cut to 100.45 it would leave a cent owing.
    collectWalkIn(walkIns[0], "100.456", Json(cash), Clock::now());
    EXPECT_EQ(db().scalar("SELECT payDueAmount FROM due_collects"), 100.46);
    EXPECT_TRUE(loadWalkIns(db(), biz).empty()) << "nothing left owing";
}

TEST_F(PartiesDataTest, the_medical_history_finds_the_customers_rows_by_link_or_phone) {
    const int64_t c = party("Wanjiru", "0712345678");
    const int64_t other = party("Otieno", "0722000000");
    const int64_t otherBiz = business("Other Chemist");
    // The rows differ in how they reach the customer: this one by link with no phone, the next by
    // phone alone. The third has her phone but is linked to someone else, and the fourth belongs
    // to another business.
    insert("INSERT INTO health_checks (business_id, check_date, service, reading, phone, party_id) VALUES (?, '2026-03-01', 'BP', '120/80', NULL, ?)", {biz, c});
    insert("INSERT INTO health_checks (business_id, check_date, service, reading, phone) VALUES (?, '2026-03-02', 'Sugar', '5.4', '254712345678')", {biz});
    insert("INSERT INTO health_checks (business_id, check_date, service, reading, phone, party_id) VALUES (?, '2026-03-03', 'Weight', '70', '0712345678', ?)", {biz, other});
    insert("INSERT INTO health_checks (business_id, check_date, service, reading, phone) VALUES (?, '2026-03-04', 'BP', '1', '0712345678')", {otherBiz});
    insert("INSERT INTO adr_reports (business_id, report_date, suspect_drug, severity, reaction, party_id) VALUES (?, '2026-03-05', 'Amoxil', 'Mild', 'Rash', ?)", {biz, c});
    // Has no party link here, so it can be found by the phone alone, written with +254.
    insert("INSERT INTO prescriptions (business_id, rx_no, rx_date, prescriber_name, items, patient_phone) VALUES (?, 'RX1', '2026-03-06', 'Mwangi', 'Amoxil x 1', '+254712345678')", {biz});

    // The phone is typed with blanks, so it must be brought to one form before it is compared.
    // Sugar, of 2 March, comes before the linked reading of 1 March.
    MedicalHistory h = loadMedicalHistory(db(), biz, c, "0712 345 678");
    ASSERT_EQ(h.services.size(), 2u) << "linked, or unlinked with the phone in its 254 form; never another's";
    EXPECT_EQ(partyText(h.services[0], "service"), "Sugar");
    EXPECT_EQ(h.reactions.size(), 1u);
    EXPECT_EQ(h.prescriptions.size(), 1u);
    h = loadMedicalHistory(db(), biz, c, "12345");
    EXPECT_EQ(h.services.size(), 1u) << "a short phone finds only linked rows";
    h = loadMedicalHistory(db(), biz, c, QString());
    EXPECT_EQ(h.services.size(), 1u);
    h = loadMedicalHistory(db(), otherBiz, c, "0712345678");
    // That one row is the other business's own unlinked check with the same phone; the rows linked
    // to the customer belong to the first business.
    EXPECT_EQ(h.services.size(), 1u) << "another business sees only its own rows";
    EXPECT_TRUE(h.reactions.empty());

    // All 150 bear the same date, so the date cannot order them: the one stored last comes first.
    // The list stops at 100.
    for (int i = 0; i < 150; ++i)
        insert("INSERT INTO health_checks (business_id, check_date, service, party_id) VALUES (?, '2026-03-08', ?, ?)",
               {biz, "S" + std::to_string(i), c});
    h = loadMedicalHistory(db(), biz, c, "0712345678");
    ASSERT_EQ(h.services.size(), 100u);
    EXPECT_EQ(partyText(h.services[0], "service"), "S149") << "newest first";

    // Checked before the row is read with its own business below, where the result is dereferenced
    // without a test.
    EXPECT_FALSE(loadHealthRow(db(), otherBiz, c)) << "the card reads only the business's own customer";
    db().run("UPDATE parties SET allergies='NIL', dob='1990-01-31', insurer='SHA' WHERE id=?", {c});
    const Json row = *loadHealthRow(db(), biz, c);
    EXPECT_FALSE(healthAllergyWarning(partyText(row, "allergies")));
    EXPECT_TRUE(healthAllergyWarning("Sulfa"));
    EXPECT_FALSE(healthAllergyWarning(" Hakuna ")) << "what the Swahili hint asks for";
    // Just the fields that hold something become lines: the birth date and the insurer. The
    // allergy is left to the warning and gets no line here.
    const auto lines = healthLines(row);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<QString, QString>{"Date of birth", "1990-01-31"}));
    EXPECT_EQ(lines[1], (std::pair<QString, QString>{"Insurer or SHA", "SHA"}));
}

} // namespace
} // namespace tillora::test
