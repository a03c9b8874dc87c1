/*
 * Tests the rules a pharmacy shop relies on, from allergy matching and pasted M-Pesa confirmations
 * to customer links, batch holds and loyalty settings. Functions that only read text are driven by
 * tables of cases, while the database tests insert rows with plain SQL, call the function and read
 * the stored rows back as JSON. PharmacyRows opens the database and supplies the insert helpers,
 * and MpesaImport builds on it with payment types and sales to match against. Expected times are
 * test::kTestNow, so the clock has to stand still; MpesaParse has no database and sets and resets
 * the clock itself.
 */
#include "store/pharmacy_logic.h"

#include "store/clock.h"
#include "store/errors.h"
#include "store/offline_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

using test::DataFolderTest;

// --- allergies -------------------------------------------------------------

TEST(AllergyHits, entries_hit_by_name_or_by_drug_class) {
    // want lists the allergy entries as they were recorded, in their own spelling and order, not
    // the medicine words that set them off.
    struct Case {
        QString allergies, medicine;
        QStringList want;
    };
    // One text that splits at the comma and at the word "and" into three entries. Four medicines
    // are tried against it to show that a hit on one entry does not bring in the others.
    const QString recorded = "Penicillin, sulpha and NKA";
    // Augmentin against "Amoxil amoxicillin" shows the class rule: neither text contains the
    // other, so only a shared drug class can give the hit. The nil, None, NKA and PN rows work the
    // other way round: each of those words does occur in the medicine text, so a plain search
    // would report it, yet the result must be empty.
    const std::vector<Case> cases = {
        {recorded, "Amoxil 500mg amoxicillin", {"Penicillin"}},
        {recorded, "Septrin DS co-trimoxazole", {"sulpha"}},
        {recorded, "Zinkat nka syrup", {}}, // "NKA" means no allergy, whatever the text holds
        {recorded, "Panadol paracetamol", {}},
        {"nil", "Nilstat nystatin", {}},
        {"NIL", "Nilstat nystatin", {}},
        {"None", "Nonedrin", {}},
        {"PN", "pn tablets", {}},                                 // under three characters
        {"", "Amoxil amoxicillin", {}},
        {QString(), "Amoxil amoxicillin", {}},
        {"metformin", "Glucophage metformin", {"metformin"}},     // the entry itself, no class
        {"Augmentin", "Amoxil amoxicillin", {"Augmentin"}},       // a brand word brings its class
        {"NSAID allergy", "Brufen IBUPROFEN", {"NSAID allergy"}}, // medicine text read in any case
        {"Sulfa; penicillin", "ampicillin + sulfadoxine", {"Sulfa", "penicillin"}}, // order recorded
        {"Penicillin, Penicillin", "amoxicillin", {"Penicillin"}},                   // each once
        {"Sandostatin", "sandostatin lar", {"Sandostatin"}}, // "and" inside a word does not split
        {"aspirin AND codeine", "codeine linctus", {"codeine"}},
        {"latex/ brufen\ncodeine", "Brufen ibuprofen", {"brufen"}},
        {"erythromycin", "Azithral azithromycin", {"erythromycin"}},
        {"cefalexin", "Amoxil amoxicillin", {}}, // another class stays apart
    };
    // EXPECT rather than ASSERT, so one failing row does not hide the rest. The rows have no
    // names, so both texts are printed to tell which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(allergyHits(c.allergies, c.medicine), c.want)
            << c.allergies.toStdString() << " / " << c.medicine.toStdString();
}

class PharmacyRows : public DataFolderTest {
protected:
    // db is null until this has run, so a derived fixture that overrides SetUp must call this one
    // before it inserts anything.
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
    }
    // name and meta are Json rather than strings so that a test can also store a null. meta goes
    // in as given, even when it is not valid JSON.
    int64_t product(const Json& name, const Json& meta) {
        db->run("INSERT INTO products (productName, business_id, meta) VALUES (?, 1, ?)", {name, meta});
        return db->lastInsertId();
    }
    // status is not set here, so the status of 1 that a later test reads back comes from the table
    // itself. The default type is the one a customer created by linkPatientToCustomer gets, and
    // "Supplier" makes a party that the phone search passes over.
    int64_t party(int64_t business, const std::string& name, const Json& phone, const std::string& type = "Retailer") {
        db->run("INSERT INTO parties (business_id, name, phone, type) VALUES (?, ?, ?, ?)",
                {business, name, phone, type});
        return db->lastInsertId();
    }
    // A table name cannot be bound as a parameter, so it is joined into the statement; pass only a
    // literal. Rows of all businesses are counted together.
    int64_t count(const std::string& table) {
        return asInt(db->scalar("SELECT COUNT(*) FROM " + table));
    }
    // Not owned: it points at the database that OfflineDb::open() returns by reference, so nothing
    // here deletes it.
    Db* db = nullptr;
};

TEST_F(PharmacyRows, medicine_names_read_the_generic_name_from_meta) {
    using Names = std::pair<QString, QString>;
    const int64_t both = product("Panadol 500mg", R"({"generic_name":"Paracetamol","schedule":"OTC"})");
    const int64_t noGeneric = product("Cotton wool", R"({"schedule":"OTC"})");
    // This text does not parse at all, while the array below parses but has no members to look up
    // by name. Either way the product name must still come back, with an empty generic name.
    const int64_t badMeta = product("Brufen", "{not json");
    const int64_t arrayMeta = product("Flagyl", "[1,2]");
    const int64_t nulls = product(nullptr, nullptr);
    EXPECT_EQ(medicineNames(*db, both), Names("Panadol 500mg", "Paracetamol"));
    EXPECT_EQ(medicineNames(*db, noGeneric), Names("Cotton wool", ""));
    EXPECT_EQ(medicineNames(*db, badMeta), Names("Brufen", ""));
    EXPECT_EQ(medicineNames(*db, arrayMeta), Names("Flagyl", ""));
    EXPECT_EQ(medicineNames(*db, nulls), Names("", ""));
    // An unknown id gives the same empty pair as a row of nulls, so a caller cannot tell the two
    // apart from the result.
    EXPECT_EQ(medicineNames(*db, 9999), Names("", ""));
}

TEST_F(PharmacyRows, audit_row_is_stamped_now_and_shares_the_transaction_fate) {
    // Checked first because the stamps compared below make sense only while the clock is fixed at
    // this value.
    EXPECT_EQ(tlNow(), QString(test::kTestNow));
    {
        // The inner braces end the life of tx before the count below, and its destructor rolls
        // back. If auditRecord committed by itself, the row would survive and the count would be
        // 1.
        Db::Transaction tx(*db);
        auditRecord(*db, "Stock adjusted", 1, "Panadol -2", 5, "Amina");
        // no commit: the row goes with the transaction
    }
    EXPECT_EQ(count("audit_log"), 0);

    // The same call with no transaction around it must store the row at once and return its id.
    const int64_t id = auditRecord(*db, "Opened cash drawer", 1, "No sale", 5, "Amina");
    const auto row = db->queryOne("SELECT business_id, at, user_id, user_name, action, detail FROM audit_log "
                                  "WHERE id = ?",
                                  {id});
    // ASSERT, because the next check dereferences the optional.
    ASSERT_TRUE(row);
    // The row is compared as a whole, so a column added to the SELECT above must be added here as
    // well.
    EXPECT_EQ(*row, Json({{"business_id", 1},
                          {"at", test::kTestNow},
                          {"user_id", 5},
                          {"user_name", "Amina"},
                          {"action", "Opened cash drawer"},
                          {"detail", "No sale"}}));
}

// --- M-Pesa confirmations --------------------------------------------------

struct Want {
    QString code;
    double amount;
    // phone is empty when the message gives none. received is text in the form yyyy-MM-dd
    // HH:mm:ss, whatever form the message used for its date.
    QString sender, phone, received;
};

void expectMessages(const QString& text, const std::vector<Want>& want) {
    const auto got = parseMpesaMessages(text);
    // The loop below indexes got by the size of want, so a difference in length must stop here.
    // ASSERT returns only from this helper, and the caller goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << text.toStdString();
    for (size_t i = 0; i < want.size(); ++i) {
        // A failure is reported at a line of this helper, the same for every caller, so the trace
        // adds the message text that was being read.
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(got[i].code, want[i].code);
        EXPECT_DOUBLE_EQ(got[i].amount, want[i].amount);
        EXPECT_EQ(got[i].sender, want[i].sender);
        EXPECT_EQ(got[i].phone, want[i].phone);
        EXPECT_EQ(got[i].received, want[i].received);
    }
}

class MpesaParse : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages without a usable date take the current time, so it has to be a known one. The
        // format must agree with the layout of kTestNow, since fromString otherwise gives an
        // invalid date.
        Clock::set(QDateTime::fromString(test::kTestNow, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    // The clock is shared by the whole program, so leaving it set would carry the fixed time into
    // later tests.
    void TearDown() override { Clock::reset(); }
};

TEST_F(MpesaParse, reads_received_confirmations_in_order) {
    // The text holds two amounts. The 1,250.50 before "received from" is the payment, and the
    // balance of 10,000.00 must not be taken for it.
    const QString first = "QAB1C2D3E4 Confirmed. Ksh1,250.50 received from JOHN DOE 0712345678 on 5/3/26 at 2:15 PM. "
                          "New Account balance is Ksh10,000.00.";
    // Differs from the first in the ways that matter to the reader: "has been received", a phone
    // with masked digits, a year of four digits and no full stop after the time.
    const QString second = "QXY9Z8W7V6 Confirmed. Ksh300.00 has been received from MARY W 254722***456 on "
                           "6/3/2026 at 12:05 AM New M-PESA balance is Ksh1,300.00.";
    const Want a{"QAB1C2D3E4", 1250.5, "JOHN DOE", "0712345678", "2026-03-05 14:15:00"};
    // Dates are read day first, so 6/3/2026 is 6 March. 12:05 AM is five minutes past midnight, so
    // the hour becomes 00, not 12. The masked phone is kept with its stars.
    const Want b{"QXY9Z8W7V6", 300, "MARY W", "254722***456", "2026-03-06 00:05:00"};

    expectMessages(first + " " + second, {a, b}); // back to back on one line
    expectMessages(first + "\n\n" + second + "\n", {a, b});
    // Here the text runs on as "Ksh10,000.00.QXY9Z8W7V6 Confirmed", so a code must be recognised
    // without a blank in front of it.
    expectMessages(first + second, {a, b}); // not even a space between them
}

TEST_F(MpesaParse, reads_amount_payer_and_time_of_each_message) {
    // Expected wherever the message states no time or one that cannot be used.
    const QString now = test::kTestNow;
    struct Case {
        QString text;
        std::vector<Want> want;
    };
    // In the second case the search for "received from" must stop at the next code, or the sent
    // message QSE1234567 would take the payer of the one after it. A refused date or time drops
    // both parts: 31/2/26 at 1:00 PM gives the time of reading, not 13:00 on some other day.
    // QAB123456 fails because it has nine characters where the accepted codes have ten. An
    // unreadable amount still yields a message, with 0.
    const std::vector<Case> cases = {
        // money sent is not money received
        {"QSE1234567 Confirmed. Ksh500.00 sent to JANE 0733111222 on 7/3/26 at 9:00 AM.", {}},
        {"QSE1234567 Confirmed. Ksh500.00 sent to JANE on 7/3/26 at 9:00 AM. QRC1234567 Confirmed. Ksh40 received "
         "from JANE.",
         {{"QRC1234567", 40, "JANE", "", now}}},
        // no stated time: the time of reading
        {"QND0000001 Confirmed. Ksh20 received from PETER.", {{"QND0000001", 20, "PETER", "", now}}},
        // 12 PM is noon, a lower-case am is read, a time written without a space too
        {"QNO0000001 Confirmed. Ksh10 received from A B 0712000111 on 7/3/26 at 12:40 PM",
         {{"QNO0000001", 10, "A B", "0712000111", "2026-03-07 12:40:00"}}},
        {"QAM0000001 Confirmed. Ksh10 received from A B on 7/3/26 at 9:05 am",
         {{"QAM0000001", 10, "A B", "", "2026-03-07 09:05:00"}}},
        {"QNS0000001 Confirmed. Ksh10 received from A B on 7/3/26 at 2:15PM",
         {{"QNS0000001", 10, "A B", "", "2026-03-07 14:15:00"}}},
        // impossible dates and times are refused, never rolled over
        {"QFE0000001 Confirmed. Ksh10 received from A B on 31/2/26 at 1:00 PM",
         {{"QFE0000001", 10, "A B", "", now}}},
        {"QMO0000001 Confirmed. Ksh10 received from A B on 5/13/26 at 1:00 PM", {{"QMO0000001", 10, "A B", "", now}}},
        {"QHR0000001 Confirmed. Ksh10 received from A B on 5/3/26 at 13:15 PM", {{"QHR0000001", 10, "A B", "", now}}},
        {"QMN0000001 Confirmed. Ksh10 received from A B on 5/3/26 at 1:75 PM", {{"QMN0000001", 10, "A B", "", now}}},
        // line breaks and runs of spaces inside a message
        {"QML1234567 Confirmed.\nKsh 75.00 received from\nANN   K 0112345678\non 1/1/26 at 8:00 AM",
         {{"QML1234567", 75, "ANN K", "0112345678", "2026-01-01 08:00:00"}}},
        // the phone first, then the name
        {"QPF1234567 Confirmed. Ksh2,000 received from +254712345678 OTIENO O. New Account balance",
         {{"QPF1234567", 2000, "OTIENO O", "+254712345678", now}}},
        // an amount that does not read is 0
        {"QZE1234567 Confirmed. Ksh,,, received from X Y.", {{"QZE1234567", 0, "X Y", "", now}}},
        // a message starts only at a code of capitals and digits and "Confirmed"
        {"qab1234567 Confirmed. Ksh5 received from X Y.", {}},
        {"QAB1234567 confirmed. Ksh5 received from X Y.", {}},
        {"QAB123456 Confirmed. Ksh5 received from X Y.", {}},
        {"", {}},
    };
    for (const auto& c : cases) expectMessages(c.text, c.want);
}

class MpesaImport : public PharmacyRows {
protected:
    void SetUp() override {
        PharmacyRows::SetUp();
        // Both types are created under business 1, and the sales the tests add for business 2 use
        // the same ids. Matching by amount considers sales paid by the first type; the second
        // serves as the counterexample.
        mpesa = payType("M-Pesa");
        cash = payType("Cash");
    }
    int64_t payType(const std::string& name) {
        db->run("INSERT INTO payment_types (business_id, name) VALUES (1, ?)", {name});
        return db->lastInsertId();
    }
    // Writes a sale and its single payment. The amount is held on the payment row, and meta is
    // where a test puts the notes that may name a code.
    int64_t sale(int64_t business, const std::string& invoice, const std::string& date, double amount, int64_t type,
                 const Json& meta = nullptr) {
        db->run("INSERT INTO sales (business_id, invoiceNumber, saleDate, meta) VALUES (?, ?, ?, ?)",
                {business, invoice, date, meta});
        // Taken before the payment is inserted, since lastInsertId would then give the payment's
        // id instead of the sale's.
        const int64_t id = db->lastInsertId();
        db->run("INSERT INTO sale_payment_types (sale_id, payment_type_id, amount) VALUES (?, ?, ?)",
                {id, type, amount});
        return id;
    }
    // The default time falls on 2026-03-10, so only sales dated that day can be matched to such a
    // message by amount.
    static MpesaMessage msg(const QString& code, double amount, const QString& received = "2026-03-10 09:00:00") {
        return {code, amount, "JOHN DOE", "0712345678", received};
    }
    // A message that was not stored gives a null Json, which differs from none(), an object with
    // two null members. A missing row therefore cannot pass for an unmatched one.
    Json matched(const QString& code, int64_t business = 1) {
        return db->queryOne("SELECT matched_sale_id, matched_invoice FROM mpesa_messages "
                            "WHERE business_id = ? AND code = ?",
                            {business, sstr(code)})
            .value_or(Json());
    }
    static Json match(int64_t id, const std::string& invoice) {
        return {{"matched_sale_id", id}, {"matched_invoice", invoice}};
    }
    // What matched() returns for a message that is stored but tied to no sale.
    static Json none() { return {{"matched_sale_id", nullptr}, {"matched_invoice", nullptr}}; }

    int64_t mpesa = 0, cash = 0;
};

TEST_F(MpesaImport, stores_new_messages_once_and_matches_by_code) {
    // Amount, day and payment type all differ from the message's, so only the code in the notes
    // can tie the two. The notes hold a second code as well, which no message here carries.
    const int64_t s = sale(1, "INV-7", "2026-03-09 17:00:00", 999, cash,
                           R"({"notes":"Ref: QAB1C2D3E4, QCD1234567"})");
    const auto messages = parseMpesaMessages(
        "QAB1C2D3E4 Confirmed. Ksh1,250.50 received from JOHN DOE 0712345678 on 5/3/26 at 2:15 PM. "
        "QXY9Z8W7V6 Confirmed. Ksh300.00 received from MARY W on 6/3/26 at 10:00 AM.");
    ASSERT_EQ(messages.size(), 2u);

    // The result counts messages newly stored, not matched: it is 2 although only one of them
    // finds a sale.
    EXPECT_EQ(importMpesaMessages(*db, 1, messages), 2);
    // the code in the notes wins whatever the amount or day
    EXPECT_EQ(matched("QAB1C2D3E4"), match(s, "INV-7"));
    EXPECT_EQ(matched("QXY9Z8W7V6"), none());
    const auto row = db->queryOne("SELECT amount, sender, phone, received, created_at FROM mpesa_messages "
                                  "WHERE code = 'QAB1C2D3E4'");
    // received is the time stated in the message, while created_at is the time of the import.
    EXPECT_EQ(*row, Json({{"amount", 1250.5},
                          {"sender", "JOHN DOE"},
                          {"phone", "0712345678"},
                          {"received", "2026-03-05 14:15:00"},
                          {"created_at", test::kTestNow}}));

    // the same paste again adds nothing; another business keeps its own list
    EXPECT_EQ(importMpesaMessages(*db, 1, messages), 0);
    EXPECT_EQ(count("mpesa_messages"), 2);
    // A code is unique within a business, not across all of them, so the same two messages count
    // as new here.
    EXPECT_EQ(importMpesaMessages(*db, 2, messages), 2);
    EXPECT_EQ(matched("QAB1C2D3E4", 2), none()); // business 1's sale is not business 2's
    // a code twice in one list is stored once
    EXPECT_EQ(importMpesaMessages(*db, 1, {msg("QNEW000001", 5), msg("QNEW000001", 5)}), 1);
    EXPECT_EQ(integrity(*db), "ok");
}

TEST_F(MpesaImport, a_code_in_the_payments_own_field_claims_its_sale_whatever_its_day) {
    sale(1, "INV-1", "2026-03-10 08:00:00", 500, mpesa); // same amount and day: never a guess over a code
    const int64_t coded = sale(1, "INV-2", "2026-01-02 10:00:00", 500, mpesa);
    // sale() leaves mpesa_code unset, so it is filled in afterwards. INV-2 is dated two months
    // before the message, which rules out a match by day.
    db->run("UPDATE sale_payment_types SET mpesa_code = 'QFIELD0001' WHERE sale_id = ?", {coded});
    // Amount and day agree with QFIELD0002 as well as the code, so this shows that neither way of
    // matching crosses from one business to another.
    const int64_t theirs = sale(2, "INV-3", "2026-03-10 08:00:00", 70, mpesa);
    db->run("UPDATE sale_payment_types SET mpesa_code = 'QFIELD0002' WHERE sale_id = ?", {theirs});
    EXPECT_EQ(importMpesaMessages(*db, 1, {msg("QFIELD0001", 500), msg("QFIELD0002", 70)}), 2);
    EXPECT_EQ(matched("QFIELD0001"), match(coded, "INV-2"));
    EXPECT_EQ(matched("QFIELD0002"), none()); // another business's sale
}

TEST_F(MpesaImport, matches_by_amount_only_a_single_unclaimed_mpesa_sale_of_the_day) {
    // amounts are compared to the cent: a sum such as 100.1 + 200.2 matches 300.30
    const int64_t one = sale(1, "INV-1", "2026-03-10 08:15:00", 100.1 + 200.2, mpesa);
    sale(1, "INV-2", "2026-03-10 08:20:00", 450, mpesa);
    sale(1, "INV-3", "2026-03-10 08:25:00", 450, mpesa);     // two of 450 that day: a guess, so neither
    sale(1, "INV-4", "2026-03-10 08:30:00", 700, cash);      // paid in cash
    sale(1, "INV-5", "2026-03-09 08:30:00", 800, mpesa);     // another day
    sale(2, "INV-6", "2026-03-10 08:30:00", 900, mpesa);     // another business
    // Two sales of 1000 on one day would be as undecided as the pair of 450 above. The row
    // QOLD000001 inserted further down takes this one, which leaves INV-9 as the single candidate.
    const int64_t claimed = sale(1, "INV-8", "2026-03-10 10:00:00", 1000, mpesa);
    const int64_t later = sale(1, "INV-9", "2026-03-10 11:00:00", 1000, mpesa);

    // Each of the five is stored, though only the first finds a sale; a failed match does not keep
    // a message out.
    EXPECT_EQ(importMpesaMessages(*db, 1,
                                  {msg("QAM0000001", 300.3), msg("QAM0000002", 450), msg("QAM0000003", 700),
                                   msg("QAM0000004", 800), msg("QAM0000005", 900)}),
              5);
    EXPECT_EQ(matched("QAM0000001"), match(one, "INV-1"));
    for (const char* code : {"QAM0000002", "QAM0000003", "QAM0000004", "QAM0000005"})
        EXPECT_EQ(matched(code), none()) << code;

    // a sale claimed by one message is no candidate for the next, so the next
    // one of the same amount finds the other sale
    db->run("INSERT INTO mpesa_messages (business_id, code, matched_sale_id) VALUES (1, 'QOLD000001', ?)",
            {claimed});
    EXPECT_EQ(importMpesaMessages(*db, 1, {msg("QAM0000006", 1000)}), 1);
    EXPECT_EQ(matched("QAM0000006"), match(later, "INV-9"));
}

// A message whose code is in a sale's notes claims that sale before any
// other message is matched by its amount, so one sale is never paid twice.
TEST_F(MpesaImport, a_code_claims_its_sale_before_an_amount_guess_of_the_same_paste) {
    const int64_t s = sale(1, "INV-1", "2026-03-10 08:15:00", 500, mpesa, R"({"notes":"QCODE00002"})");
    // The message without a known code comes first on purpose. Taken one by one in list order,
    // QAMT000001 would find INV-1 as the only sale of 500 that day and claim it before QCODE00002
    // was looked at.
    EXPECT_EQ(importMpesaMessages(*db, 1, {msg("QAMT000001", 500), msg("QCODE00002", 500)}), 2);
    EXPECT_EQ(matched("QCODE00002"), match(s, "INV-1"));
    EXPECT_EQ(matched("QAMT000001"), none());
}

// Codes found far from their day are looked for in every sale at once: a
// note holding two codes ties both, text around them in any script is read
// past, and the lowest sale naming a code wins.
TEST_F(MpesaImport, codes_far_from_their_day_are_found_in_one_pass_over_every_sale) {
    const int64_t both = sale(1, "INV-1", "2026-01-02 10:00:00", 10, cash,
                              R"({"notes":"Malipo ✓ QFAR000001/QFAR000002 asante — 👍"})");
    sale(1, "INV-2", "2026-01-03 10:00:00", 10, cash, R"({"notes":"QFAR000001 again"})");
    const int64_t inside = sale(1, "INV-3", "2026-01-04 10:00:00", 10, cash, R"({"notes":"XXQFAR000003YY"})");
    // The sales are cash payments of 10 in January and the messages are for 1 to 4 in March, so no
    // match here can come from an amount.
    EXPECT_EQ(importMpesaMessages(*db, 1,
                                  {msg("QFAR000001", 1), msg("QFAR000002", 2), msg("QFAR000003", 3),
                                   msg("QFAR000004", 4)}),
              4);
    // INV-1 and INV-2 both name this code, and the sale with the lower id is taken.
    EXPECT_EQ(matched("QFAR000001"), match(both, "INV-1"));
    // The same sale is tied a second time. Being claimed keeps a sale from amount guesses, but not
    // from another code that its own notes name.
    EXPECT_EQ(matched("QFAR000002"), match(both, "INV-1"));
    EXPECT_EQ(matched("QFAR000003"), match(inside, "INV-3")) << "within a longer run, as the notes hold it";
    EXPECT_EQ(matched("QFAR000004"), none());
}

TEST_F(MpesaImport, a_failure_part_way_stores_nothing) {
    // The trigger refuses only the second message of the list below, so the first has already been
    // inserted when the error comes and has to be undone.
    db->exec("CREATE TRIGGER refuse BEFORE INSERT ON mpesa_messages WHEN NEW.code = 'QBAD000001' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(importMpesaMessages(*db, 1, {msg("QGOOD00001", 10), msg("QBAD000001", 20)}), DbError);
    EXPECT_EQ(count("mpesa_messages"), 0);
    // A transaction left open would swallow later writes, so the error must also have closed it.
    EXPECT_FALSE(db->inTransaction());
    // Counts as new, which confirms that nothing of the failed import remained. The trigger is
    // still in place but does not fire for this code.
    EXPECT_EQ(importMpesaMessages(*db, 1, {msg("QGOOD00001", 10)}), 1);
}

// --- registers -------------------------------------------------------------

TEST_F(PharmacyRows, patient_link_finds_a_customer_by_phone_however_it_was_stored) {
    // This supplier and the other shop's customer below have the phone searched for and the lowest
    // ids, so they would win if type and business were not checked.
    party(1, "Supplier Ltd", "0712345678", "Supplier");
    party(2, "Other shop", "0712345678");
    const int64_t withCode = party(1, "Wanjiku", "+254712345678");
    party(1, "Wanjiku again", "0712345678"); // a later row: the lowest id wins
    const int64_t shortNo = party(1, "Desk", "12345");
    const int64_t withZero = party(1, "Kamau", "0722000111");

    struct Case {
        QString phone;
        std::optional<int64_t> want;
    };
    // The three ways of writing the first phone share the digits 712345678, with 0, +254 or
    // nothing in front. A short number has to agree in full: 12345 is found with blanks around it,
    // but 1234 is not, although 12345 begins with it.
    const std::vector<Case> cases = {
        {"0712 345 678", withCode}, {"+254712345678", withCode}, {"712345678", withCode},
        {"254722000111", withZero}, {" 12345 ", shortNo},        {"1234", std::nullopt},
    };
    for (const auto& c : cases) {
        // no name: found or nothing, never created
        const auto [id, created] = linkPatientToCustomer(*db, 1, {}, "", std::nullopt, c.phone);
        EXPECT_EQ(id, c.want) << c.phone.toStdString();
        EXPECT_FALSE(created);
    }
    // A phone of blanks counts as no phone. The name alone neither finds the existing Wanjiku nor
    // creates another one.
    EXPECT_EQ(linkPatientToCustomer(*db, 1, {}, "Wanjiku", std::nullopt, "   "),
              std::make_pair(std::optional<int64_t>(), false));
    // Six parties were inserted above, so none of the searches added a row.
    EXPECT_EQ(count("parties"), 6);
}

TEST_F(PharmacyRows, patient_link_creates_a_customer_with_a_name_and_a_phone) {
    // No party id is given and no party has this phone, so a customer is created. Name, phone and
    // the extra field all carry blanks that must be trimmed before they are stored.
    const auto [id, created] =
        linkPatientToCustomer(*db, 1, {{"id_no", " 12345678 "}}, "  Achieng Otieno ", std::nullopt, " 0733444555 ");
    ASSERT_TRUE(id);
    EXPECT_TRUE(created);
    const auto row = db->queryOne("SELECT business_id, name, phone, type, status, created_at, updated_at, id_no "
                                  "FROM parties WHERE id = ?",
                                  {*id});
    EXPECT_EQ(*row, Json({{"business_id", 1},
                          {"name", "Achieng Otieno"},
                          {"phone", "0733444555"},
                          {"type", "Retailer"},
                          {"status", 1},
                          {"created_at", test::kTestNow},
                          {"updated_at", test::kTestNow},
                          {"id_no", "12345678"}}));
    // the next entry with that phone finds the same customer
    EXPECT_EQ(linkPatientToCustomer(*db, 1, {}, "Achieng", std::nullopt, "+254733444555"), std::make_pair(id, false));
}

TEST_F(PharmacyRows, patient_link_fills_only_empty_allowed_columns) {
    const int64_t id = party(1, "Njeri", "0700000001");
    // 'before' is a marker no clock would write, so it shows below that filling in columns leaves
    // updated_at alone.
    db->run("UPDATE parties SET address = 'Thika Road', member_no = '  ', updated_at = 'before' WHERE id = ?", {id});
    // The keys are column names. The last one holds a piece of SQL that would set status to 0 if
    // keys went into the statement unchecked, so status 1 and the name Njeri below show that
    // neither of the last two was used.
    const QMap<QString, QString> fields = {
        {"id_no", " 2233 "},          // empty in the party: filled, trimmed
        {"address", "Ngong Road"},    // already there: kept
        {"member_no", "NHIF-9"},      // blank counts as empty
        {"name", "Renamed"},          // not a column a register may fill
        {"status = 0, name", "x"},    // nor this
    };
    EXPECT_EQ(linkPatientToCustomer(*db, 1, fields, "Njeri", id, "0700000001"),
              std::make_pair(std::optional(id), false));
    const auto row = db->queryOne("SELECT name, status, id_no, address, member_no, updated_at FROM parties "
                                  "WHERE id = ?",
                                  {id});
    EXPECT_EQ(*row, Json({{"name", "Njeri"},
                          {"status", 1},
                          {"id_no", "2233"},
                          {"address", "Thika Road"},
                          {"member_no", "NHIF-9"},
                          {"updated_at", "before"}}));

    // another business's customer is never changed
    const int64_t foreign = party(2, "Other", "0700000002");
    // The id is passed directly and the phone is empty, so no search by phone is involved; the
    // party's business alone must prevent the change.
    linkPatientToCustomer(*db, 1, {{"id_no", "99"}}, "Other", foreign, "");
    EXPECT_TRUE(db->scalar("SELECT id_no FROM parties WHERE id = ?", {foreign}).is_null());
}

TEST_F(PharmacyRows, age_in_whole_years_around_the_birthday) {
    // today is 2026-03-10
    struct Case {
        QString birth, want;
    };
    // 2000-03-11 gives 2026 - 2000 = 26, less one because the birthday is still a day away, so 25.
    // A birth date of today is 0, but tomorrow gives empty text rather than a negative age. A time
    // after the date is accepted, other trailing text is not.
    const std::vector<Case> cases = {
        {"2000-03-10", "26"},          {"2000-03-11", "25"},          {"2000-03-09", "26"},
        {"2000-04-01", "25"},          {"2000-02-28", "26"},          {"2000-03-11T08:00:00", "25"},
        {"2026-03-10", "0"},           {"2026-03-11", ""},            {"2027-01-01", ""},
        {"2000-02-30", ""},            {"10/03/2000", ""},            {"1990-05-01abc", ""},
        {"garbage", ""},               {"", ""},                      {QString(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ageFromBirthDate(c.birth), c.want) << c.birth.toStdString();
}

// --- batch holds -----------------------------------------------------------

TEST_F(PharmacyRows, a_batch_is_held_once_and_no_number_equals_an_empty_one) {
    placeBatchHold(*db, QString("B12"), 1, "Amina", 7, "Amoxil 500mg", "PPB recall", "PPB/2026/14");
    // Same product and batch as the first call, so it is dropped even though the holder and reason
    // differ, and the first row stays as it was.
    placeBatchHold(*db, QString("B12"), 1, "Otieno", 7, "Amoxil 500mg", "Near expiry, for supplier return");
    placeBatchHold(*db, std::nullopt, 1, "Amina", 7, "Amoxil 500mg", "PPB recall");
    // No number and an empty number mean the same hold, so this adds nothing to the row stored by
    // the call before it.
    placeBatchHold(*db, QString(""), 1, "Amina", 7, "Amoxil 500mg", "PPB recall");
    // The batch number is the same but the product is not, so this is a hold of its own. Five
    // calls thus leave three rows.
    placeBatchHold(*db, QString("B12"), 1, "Amina", 8, "Flagyl", "Near expiry, for supplier return");

    // Ordering by id keeps the rows in the order of the calls, which the indexes below depend on.
    const auto rows = db->query("SELECT business_id, product_id, product_name, batch_no, reason, reference, held_by, "
                                "held_at FROM batch_holds ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], Json({{"business_id", 1},
                             {"product_id", 7},
                             {"product_name", "Amoxil 500mg"},
                             {"batch_no", "B12"},
                             {"reason", "PPB recall"},
                             {"reference", "PPB/2026/14"},
                             {"held_by", "Amina"},
                             {"held_at", test::kTestNow}}));
    EXPECT_TRUE(rows[1]["batch_no"].is_null()); // stored as given
    // The call for product 8 gave no reference, and that is stored as empty text, not as null.
    EXPECT_EQ(rows[2]["reference"], "");
}

// --- loyalty ---------------------------------------------------------------

TEST_F(PharmacyRows, loyalty_balance_sums_the_customers_ledger) {
    // SUM over no rows is null in SQL, so a customer without ledger entries must be read as 0.
    EXPECT_DOUBLE_EQ(loyaltyBalance(*db, 4), 0);
    db->exec("INSERT INTO loyalty_ledger (party_id, points) VALUES (4, 12.5), (4, -2), (5, 100)");
    // 12.5 - 2 = 10.5; the 100 points of party 5 stay out of it.
    EXPECT_DOUBLE_EQ(loyaltyBalance(*db, 4), 10.5);
}

TEST_F(PharmacyRows, loyalty_settings_default_then_saved_per_business) {
    const auto expectSettings = [](const LoyaltySettings& s, bool enabled, double spend, double value) {
        EXPECT_EQ(s.enabled, enabled);
        EXPECT_DOUBLE_EQ(s.spend, spend);
        EXPECT_DOUBLE_EQ(s.value, value);
    };
    // Nothing is saved yet for this business, so these are the defaults: switched off, spend 100,
    // value 1.
    expectSettings(LoyaltySettings::load(*db, 3), false, 100, 1);

    LoyaltySettings{true, 250, 0.5}.save(*db, 3);
    expectSettings(LoyaltySettings::load(*db, 3), true, 250, 0.5);
    expectSettings(LoyaltySettings::load(*db, 4), false, 100, 1);
    LoyaltySettings{false, 50, 2}.save(*db, 3); // replaces
    expectSettings(LoyaltySettings::load(*db, 3), false, 50, 2);
    // The key is "loyalty_" followed by the business id. The text is compared exactly, so a change
    // in member names, their order or the way numbers are written fails here.
    EXPECT_EQ(asText(db->scalar("SELECT v FROM app_kv WHERE k = 'loyalty_3'")),
              R"({"enabled":false,"spend":50.0,"value":2.0})");
    // Saving twice left one row, and loading the defaults for business 4 did not store any.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM app_kv WHERE k LIKE 'loyalty%'"), 1);
}

TEST_F(PharmacyRows, damaged_loyalty_row_reads_as_defaults_instead_of_failing_sales) {
    struct Case {
        // The raw value of the column: usually text that may or may not be JSON, and nullptr for a
        // null.
        Json stored;
        bool enabled;
        double spend, value;
    };
    // Damage is handled at two levels. A value that is not a JSON object gives every default,
    // while a bad member inside an object falls back alone: with "enabled" as the text "true",
    // spend 50 and value 2 are still used.
    const std::vector<Case> cases = {
        {"not json", false, 100, 1},
        {"[true, 50, 2]", false, 100, 1},
        {"\"text\"", false, 100, 1},
        {"42", false, 100, 1},
        {nullptr, false, 100, 1},
        {R"({"enabled":"true","spend":50,"value":2})", false, 50, 2}, // enabled only when the boolean true
        {R"({"enabled":1,"spend":50,"value":2})", false, 50, 2},
        {R"({"enabled":true,"spend":"50","value":null})", true, 100, 1}, // a member that is no number: its default
        {R"({"enabled":true})", true, 100, 1},
    };
    for (const auto& c : cases) {
        // Replaces the row of the previous case, so each case starts from its own stored value
        // only.
        db->run("INSERT OR REPLACE INTO app_kv (k, v) VALUES ('loyalty_1', ?)", {c.stored});
        // Declared outside the macro because the statement given to ASSERT_NO_THROW runs in a
        // block of its own, and s is needed after it.
        LoyaltySettings s;
        ASSERT_NO_THROW(s = LoyaltySettings::load(*db, 1)) << c.stored.dump();
        EXPECT_EQ(s.enabled, c.enabled) << c.stored.dump();
        EXPECT_DOUBLE_EQ(s.spend, c.spend) << c.stored.dump();
        EXPECT_DOUBLE_EQ(s.value, c.value) << c.stored.dump();
    }
}

} // namespace
} // namespace tillora
