/*
 * Runs the register functions straight against a database, with no screen: specs describe a
 * register, starting values are filled in, typed text is laid over them and the result is saved,
 * listed, exported or refused. Tests go through save() or refusal(), which turn a form's worth of
 * text into either a stored row or the message the user would see, and then read the tables to
 * check what was written. SetUp must have run first, because it sets the clock, opens the database
 * and adds the two businesses. Badges, totals, message texts and fridge status are checked as
 * plain functions of the values passed in.
 */
#include "pharmacy/register_data.h"
#include "pharmacy/registers.h"

#include "store/clock.h"
#include "store/errors.h"
#include "store/offline_db.h"
#include "store/xlsx_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace tillora {
namespace {

// The same day SetUp gives the clock, so functions that take the day as an argument and anything
// that reads the clock agree. Expected dates, ages and "3d late" texts below count from it;
// changing one means changing both and the expectations.
const QDate kRegisterDay(2026, 12, 14);

class Registers : public test::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        setNow("2026-12-14 09:00:00");
        db = &OfflineDb::open();
        // Business 1 is the one save() uses unless told otherwise. Business 2 exists so tests can
        // check that rows do not cross from one business to the other.
        db->run("INSERT INTO businesses (id, companyName) VALUES (1, 'Afya'), (2, 'Other')");
    }
    // Saves the values over a new entry's start; the row written.
    RegisterSaved save(const RegisterSpec& spec, const QMap<QString, QString>& typed, const Json& entry = Json(),
                       int64_t business = 1) {
        RegisterValues v = startingValues(spec, entry, kRegisterDay);
        // Just the keys in typed are replaced, so a test names what matters to it and the rest
        // keep their starting value: a default for a new entry, the stored text when a row is
        // passed as entry.
        for (auto it = typed.begin(); it != typed.end(); ++it) v.text[it.key()] = it.value();
        return saveRegisterEntry(*db, business, 7, "Wanjiru", spec, entry, v);
    }
    // Gives "saved" when nothing was thrown, so one table of cases can hold both accepted and
    // refused input. A "saved" case really writes its row, which later counts must allow for. An
    // exception other than UserError is not caught and fails the test.
    std::string refusal(const RegisterSpec& spec, const QMap<QString, QString>& typed, const Json& entry = Json()) {
        try {
            save(spec, typed, entry);
            return "saved";
        } catch (const UserError& e) {
            return e.message().toStdString();
        }
    }
    // Counts rows of both businesses. The table name is joined into the SQL as text, so pass a
    // literal name, not input.
    int64_t count(const std::string& table) { return db->count("SELECT COUNT(*) FROM " + table); }
    // Null until SetUp has run. It points at the object OfflineDb::open() returns by reference, so
    // the fixture must not delete it.
    Db* db = nullptr;
};

// Carries a patient name and phone on purpose: a save then has a customer to create, which is what
// the refusal test needs in order to show that none is left behind.
QMap<QString, QString> controlled(const QString& drug, const QString& direction, const QString& quantity) {
    return {{"drug_name", drug}, {"direction", direction}, {"quantity", quantity}, {"pharmacist", "Wanjiru"},
            {"patient_name", "Amina"}, {"patient_phone", "0712000001"}};
}

TEST_F(Registers, a_refused_controlled_entry_leaves_no_customer_row_or_activity) {
    const RegisterSpec spec = controlledDrugRegister();
    // Both counts are baselines, since the tables need not start empty. The second also serves as
    // an id bound further down: rows with an id above it are the new ones, which holds while the
    // log's ids run 1, 2, 3 without gaps.
    const int64_t parties = count("parties");
    const int64_t log = count("audit_log");
    // Nothing has been received yet, so the balance is 0 and dispensing 5 would take it to -5.
    EXPECT_EQ(refusal(spec, controlled("Pethidine 50mg", "Dispensed", "5")),
              "Only 0 of Pethidine 50mg is on the register. Record the receipt first.");
    EXPECT_EQ(refusal(spec, controlled("Pethidine 50mg", "Received", "-50")), "Enter a quantity above 0.");
    EXPECT_EQ(refusal(spec, controlled("Pethidine 50mg", "Received", "0")), "Enter a quantity above 0.");
    EXPECT_EQ(refusal(spec, controlled("Pethidine 50mg", "Received", "10000001")),
              "The quantity cannot be above 10,000,000.");
    // Checked after all four refusals, so a customer or log row written before the quantity check
    // and not undone would show up here.
    EXPECT_EQ(count("parties"), parties);
    EXPECT_EQ(count("audit_log"), log);
    EXPECT_EQ(count("controlled_register"), 0);

    // A good one links the patient, and writes both activity rows with it.
    const RegisterSaved saved = save(spec, controlled("Pethidine  50mg ", "Received", "100"));
    EXPECT_TRUE(saved.customerCreated);
    // The refused entries left the balance at 0, so the first receipt gives 0 + 100 = 100.
    EXPECT_EQ(db->number("SELECT balance FROM controlled_register"), 100);
    // Typed with two blanks inside and one at the end, stored with single blanks and none at the
    // end. Otherwise one drug could be split over several spellings, each with its own balance.
    EXPECT_EQ(db->text("SELECT drug_name FROM controlled_register"), "Pethidine 50mg");
    EXPECT_EQ(db->count("SELECT COUNT(*) FROM controlled_register WHERE party_id IS NOT NULL"), 1);
    // The inner query sorts by id before the actions are joined, so the text also proves the
    // order: the customer is logged first, then the register entry.
    EXPECT_EQ(db->text("SELECT group_concat(action, '; ') FROM (SELECT action FROM audit_log WHERE id > ? ORDER BY id)",
                       {log}),
              "Added customer or supplier; Added to Controlled Drugs Register");
    // The register is not opened for changes.
    EXPECT_THROW(save(spec, controlled("Pethidine 50mg", "Received", "1"),
                      db->queryOne("SELECT * FROM controlled_register").value()),
                 UserError);
}

TEST_F(Registers, numbers_and_dates_that_do_not_read_are_refused_not_saved_as_0) {
    struct Case {
        RegisterSpec spec;
        QMap<QString, QString> typed;
        std::string want;
    };
    // Holds the other typed fields of a valid claim but no amount, so each case adds the one value
    // under test and a refusal can be traced to it.
    const QMap<QString, QString> claim = {{"member_no", "M1"}, {"patient_name", "Amina"}, {"invoice_no", "S-1"}};
    const QMap<QString, QString> fridge = {{"unit", "Vaccines"}, {"checked_by", "Wanjiru"}};
    // Takes the map by value, so the shared base stays as it was. insert() replaces a key that is
    // already there, and calls can be nested to set two fields.
    const auto with = [](QMap<QString, QString> m, const QString& k, const QString& v) {
        m.insert(k, v);
        return m;
    };
    // A comma passes as a thousands mark, so "1,200.50" is saved as 1200.5, but "12,5" and "4,5"
    // are refused instead of being read as 125 or 45. The case with "1,200" is refused for its
    // date alone, as February has no 30th day.
    const std::vector<Case> cases = {
        {insuranceClaimsRegister(), with(claim, "claim_amount", "12,5"),
         "Amount claimed: \"12,5\" is not a number. Use figures, such as 12.5."},
        {insuranceClaimsRegister(), with(claim, "claim_amount", "abc"),
         "Amount claimed: \"abc\" is not a number. Use figures, such as 12.5."},
        {insuranceClaimsRegister(), with(claim, "claim_amount", ""), "Amount claimed: Required"},
        {insuranceClaimsRegister(), with(with(claim, "claim_amount", "1,200"), "claim_date", "2026-02-30"),
         "Date: \"2026-02-30\" is not a date. Pick the date."},
        {insuranceClaimsRegister(), with(claim, "claim_amount", "1,200.50"), "saved"},
        {fridgeLogRegister(), with(fridge, "temp_c", "4,5"),
         "Temperature in Celsius: \"4,5\" is not a number. Use figures, such as 12.5."},
        {fridgeLogRegister(), with(fridge, "temp_c", "-18"), "saved"},
        // An amount is held to the shared limits; a temperature is no amount.
        {insuranceClaimsRegister(), with(claim, "claim_amount", "-5"), "Amount claimed: Cannot be below 0."},
        {insuranceClaimsRegister(), with(claim, "claim_amount", "2000000000"),
         "Amount claimed: Cannot be above 1,000,000,000."},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.spec, c.typed), c.want) << c.typed.values().join(",").toStdString();
    // Of the seven claims one is accepted, so this query has a single row to read; the count after
    // it confirms that the other six wrote nothing.
    EXPECT_EQ(db->number("SELECT claim_amount FROM insurance_claims"), 1200.5);
    EXPECT_EQ(count("insurance_claims"), 1);
    // The saved reading is -18, below the range. No status was typed, so the stored one was worked
    // out from the temperature during the save.
    EXPECT_EQ(db->text("SELECT status FROM fridge_log"), "Out of range");
}

TEST_F(Registers, fridge_status_follows_the_safe_range) {
    // Both ends belong to the range: 2 and 8 are in, 1.9 and 8.1 are out. 0 is judged as a real
    // reading and not taken for an empty one.
    const std::vector<std::pair<double, QString>> cases = {
        {2, "In range"}, {8, "In range"}, {4.5, "In range"}, {1.9, "Out of range"}, {8.1, "Out of range"},
        {0, "Out of range"}};
    for (const auto& [t, want] : cases) EXPECT_EQ(fridgeStatus(t), want) << t;
}

TEST_F(Registers, a_field_nobody_filled_stays_empty_when_a_till_row_is_edited) {
    // The row is inserted directly and leaves columns such as patient_sex and diagnosis NULL, as a
    // row that did not come from the register form can.
    db->run("INSERT INTO prescriptions (business_id, rx_no, rx_date, patient_name, prescriber_name, items, "
            "dispensed_by, status) VALUES (1, 'S-00001', '2026-12-13', 'Amina', 'Dr Otieno', 'Amoxil x 21', 'Wanjiru', "
            "'Dispensed')");
    const RegisterSpec spec = prescriptionRegister();
    const Json stored = db->queryOne("SELECT * FROM prescriptions").value();
    const RegisterValues start = startingValues(spec, stored, kRegisterDay);
    // A NULL in a stored row must load as empty. If it took the first option, as a new entry does,
    // saving an unrelated change would record a sex nobody entered.
    EXPECT_EQ(start.text.value("patient_sex"), "");
    EXPECT_EQ(start.text.value("status"), "Dispensed");
    // Changes one field of the stored row; the others go back through the save as they were
    // loaded.
    save(spec, {{"diagnosis", "Chest infection"}}, stored);
    const Json after = db->queryOne("SELECT * FROM prescriptions").value();
    // Still NULL after the round trip, not an empty string, and the creation time checked below is
    // not stamped again.
    EXPECT_TRUE(after.value("patient_sex", Json()).is_null());
    EXPECT_EQ(after.value("diagnosis", std::string()), "Chest infection");
    EXPECT_EQ(after.value("created_at", Json()), stored.value("created_at", Json()));

    // A new entry starts on the first option and today's date; an optional
    // date starts empty.
    const RegisterValues fresh = startingValues(adverseReactionsRegister(), Json(), kRegisterDay);
    EXPECT_EQ(fresh.text.value("sex"), "Female");
    EXPECT_EQ(fresh.text.value("report_date"), "2026-12-14");
    EXPECT_EQ(fresh.text.value("onset_date"), "");
}

TEST_F(Registers, an_update_reaches_only_the_signed_in_business) {
    db->run("INSERT INTO health_checks (id, business_id, check_date, patient_name, service, reading, done_by) "
            "VALUES (5, 2, '2026-12-13', 'Other shop', 'Blood sugar', '5.4', 'X')");
    // The row is read without a business filter and passed whole, with its real id 5. Saving it as
    // business 1 can therefore be stopped only by the business check in the save itself.
    const Json theirs = db->queryOne("SELECT * FROM health_checks").value();
    EXPECT_EQ(refusal(clinicServicesRegister(), {{"reading", "9.9"}}, theirs), "This entry is no longer on the register.");
    EXPECT_EQ(db->text("SELECT reading FROM health_checks"), "5.4");
}

TEST_F(Registers, search_finds_in_its_columns_and_escapes_wildcards) {
    // The four drugs form two pairs that differ where a LIKE wildcard would hide the difference.
    // Unescaped, "100%" would also find "Brufen 1000", and "l_5" would also find "AmoxilX500".
    const RegisterSpec spec = adverseReactionsRegister();
    for (const char* drug : {"Brufen 100%", "Brufen 1000", "Amoxil_500", "AmoxilX500"})
        save(spec, {{"patient_name", "Amina"}, {"suspect_drug", drug}, {"reaction", "Rash"}, {"reporter", "W"}});
    const auto found = [&](const QString& search) {
        QStringList names;
        for (const Json& r : loadRegister(*db, 1, spec, search).rows) names << entryText(r, "suspect_drug");
        return names;
    };
    EXPECT_EQ(found("100%"), QStringList{"Brufen 100%"});
    EXPECT_EQ(found("l_5"), QStringList{"Amoxil_500"});
    // A search of blanks counts as no search. The four entries share the same starting date, so
    // the order shown, last saved first, comes from the order of entry.
    EXPECT_EQ(found("   "), (QStringList{"AmoxilX500", "Amoxil_500", "Brufen 1000", "Brufen 100%"}));
    // The word is in the reaction column and is stored as "Rash", so the search covers more than
    // the drug name and ignores case.
    EXPECT_EQ(found("rash").size(), 4);
    EXPECT_TRUE(found("Nothing like it").isEmpty());
    EXPECT_EQ(loadRegister(*db, 2, spec, "").rows.size(), 0u);
}

TEST_F(Registers, the_list_caps_its_rows_and_the_export_holds_every_matching_one) {
    // One transaction around the 450 inserts spares a commit for each of them.
    Db::Transaction tx(*db);
    // i runs from 0 to 449, so every third row gives 150 rows for Vaccines and 300 for Insulin.
    for (int i = 0; i < 450; ++i)
        db->run("INSERT INTO fridge_log (business_id, log_date, session, unit, temp_c, status, checked_by) "
                "VALUES (1, '2026-12-01', 'Morning', ?, 4, 'In range', 'W')",
                {i % 3 == 0 ? "Vaccines" : "Insulin"});
    tx.commit();
    const RegisterSpec spec = fridgeLogRegister();
    const RegisterPage page = loadRegister(*db, 1, spec, "");
    // The page stops at 300 rows while total still counts all 450, which lets a caller tell that
    // there are more. The sheet below takes the same search but has no such cap.
    EXPECT_EQ(page.rows.size(), 300u);
    EXPECT_EQ(page.total, 450);
    const RegisterSheet all = registerSheet(*db, 1, spec, "");
    EXPECT_EQ(all.rows.size(), 450u);
    EXPECT_EQ(all.header, (QStringList{"Date", "Time of day", "Fridge name", "Temperature in Celsius", "Checked by",
                                       "Notes"})); // no status: it is no field
    EXPECT_EQ(registerSheet(*db, 1, spec, "vacc").rows.size(), 150u);
    EXPECT_EQ(registerFileName(controlledDrugRegister()), "Controlled_Drugs_Register.xlsx");
}

TEST_F(Registers, choosing_a_customer_fills_the_linked_columns) {
    const RegisterSpec spec = insuranceClaimsRegister();
    RegisterValues v = startingValues(spec, Json(), kRegisterDay);
    // Stands for a number typed before the customer was chosen. The customer's own number is null,
    // so this one must go, or the claim would carry one person's name with another's number.
    v.text["member_no"] = "typed before";
    applyCustomer(spec, v,
                  Json{{"id", 9}, {"name", " Amina "}, {"phone", "0712000001"}, {"insurer", "sha"}, {"member_no", nullptr}});
    EXPECT_EQ(v.text.value("patient_name"), "Amina");
    EXPECT_EQ(v.text.value("patient_phone"), "0712000001");
    // The customer holds the short code "sha", while the form needs the full text of its option,
    // so the code is matched to the option.
    EXPECT_EQ(v.text.value("insurer"), "SHA (Social Health Authority)");
    EXPECT_EQ(v.text.value("member_no"), ""); // cleared
    EXPECT_EQ(v.partyId, 9);

    const RegisterSpec adr = adverseReactionsRegister();
    RegisterValues a = startingValues(adr, Json(), kRegisterDay);
    applyCustomer(adr, a, Json{{"name", "Baraka"}, {"sex", "male"}, {"dob", "2016-12-13"}});
    EXPECT_EQ(a.text.value("sex"), "Male");
    // Born on 2016-12-13, the patient turned 10 the day before. The clock and the form's starting
    // report date both stand at 2026-12-14, so the age is 10 and not 9.
    EXPECT_EQ(a.text.value("age"), "10");

    // "None" and "NIL", whatever the case or blanks around them, mean no allergy and give no line,
    // just like empty text.
    for (const auto& [text, want] : std::vector<std::pair<QString, QString>>{
             {"None", ""}, {" NIL ", ""}, {"", ""}, {"Penicillin", "Allergies: Penicillin"}})
        EXPECT_EQ(allergyLine(text), want) << text.toStdString();
}

TEST_F(Registers, insurance_figures_follow_the_rows_shown) {
    const std::vector<Json> rows = {
        Json{{"claim_amount", 1000}, {"paid_amount", 0}, {"status", "Pending"}},
        Json{{"claim_amount", 500}, {"paid_amount", 200}, {"status", "Submitted"}},
        Json{{"claim_amount", 300}, {"paid_amount", 300}, {"status", "Paid"}},
    };
    ClaimTotals t = claimTotals(rows);
    // Awaiting sums what is claimed less what is paid: 1000 + (500 - 200) + (300 - 300) = 1300.
    // Received sums the paid parts: 0 + 200 + 300 = 500.
    EXPECT_DOUBLE_EQ(t.awaiting, 1300);
    EXPECT_DOUBLE_EQ(t.received, 500);
    // With the second row left out the sums drop to 1000 and 300, because they are taken from the
    // rows passed in and not from the database.
    t = claimTotals({rows[0], rows[2]});
    EXPECT_DOUBLE_EQ(t.awaiting, 1000);
    EXPECT_DOUBLE_EQ(t.received, 300);
    EXPECT_EQ(claimColour("Paid"), registerHue::green);
    EXPECT_EQ(claimColour("Rejected"), registerHue::red);
    EXPECT_EQ(claimColour("Submitted"), registerHue::blue);
    EXPECT_EQ(claimColour("Whatever"), registerHue::amber);
}

TEST_F(Registers, refill_badges_and_counts) {
    const QColor muted(Qt::gray);
    struct Case {
        QString due, status;
        QString badge;
        QColor colour;
        int now, soon;
    };
    // The edges matter: 7 days ahead is still amber and counts as soon, 8 is green and counts as
    // neither. A time after the date is ignored. A stopped refill takes the caller's muted colour
    // and is not counted, however late. A date that cannot be read counts as 9999 days away, so it
    // raises no false alarm.
    const std::vector<Case> cases = {
        {"2026-12-14", "Active", "Today", registerHue::red, 1, 0},
        {"2026-12-15", "Active", "1d", registerHue::amber, 0, 1},
        {"2026-12-21", "Active", "7d", registerHue::amber, 0, 1},
        {"2026-12-22", "Active", "8d", registerHue::green, 0, 0},
        {"2026-12-11", "Active", "3d late", registerHue::red, 1, 0},
        {"2026-12-14 18:00:00", "Active", "Today", registerHue::red, 1, 0},
        {"2026-12-11", "Stopped", "Stopped", muted, 0, 0},
        {"soon", "Active", "9999d", registerHue::green, 0, 0},
        {"2026-02-30", "Active", "9999d", registerHue::green, 0, 0},
    };
    for (const Case& c : cases) {
        const Json e{{"next_due", sstr(c.due)}, {"status", sstr(c.status)}};
        const RefillBadge b = refillBadge(e, kRegisterDay, muted);
        EXPECT_EQ(b.text, c.badge) << c.due.toStdString();
        EXPECT_EQ(b.colour, c.colour) << c.due.toStdString();
        // Each entry is counted alone, so the two counts are 0 or 1 and show which group that
        // entry falls in.
        const RefillCounts n = refillCounts({e}, kRegisterDay);
        EXPECT_EQ(n.dueNow, c.now) << c.due.toStdString();
        EXPECT_EQ(n.dueSoon, c.soon) << c.due.toStdString();
    }
    const Json e{{"patient_name", "Amina"}, {"medicine", "Metformin 500mg"}, {"next_due", "2026-12-20"}};
    EXPECT_EQ(refillMessage(e, "Afya Pharmacy"),
              "Habari Amina. Your refill of Metformin 500mg from Afya Pharmacy is due on 2026-12-20. Please visit us "
              "or reply to arrange. Asante.");
}

TEST_F(Registers, refilled_today_moves_the_date_from_today) {
    // The interval has a fraction and the due date has passed, so the result shows both rules:
    // 30.7 counts as 30 days, and they run from today. 14 December + 30 is 13 January; from the
    // old date it would be 3 January.
    db->run("INSERT INTO refills (id, business_id, patient_name, phone, medicine, every_days, next_due, status) "
            "VALUES (3, 1, 'Amina', '0712000001', 'Metformin', 30.7, '2026-12-04', 'Active')");
    const Json e = db->queryOne("SELECT * FROM refills").value();
    EXPECT_EQ(markRefilledToday(*db, 1, 7, "W", e, kRegisterDay), "2027-01-13");
    EXPECT_EQ(db->text("SELECT next_due FROM refills"), "2027-01-13");
    EXPECT_THROW(markRefilledToday(*db, 2, 7, "W", e, kRegisterDay), UserError); // another business's entry
}

TEST_F(Registers, alternatives_share_the_generic_name_exactly) {
    const auto product = [&](const char* name, const char* meta, double stock, double price) {
        db->run("INSERT INTO products (business_id, productName, meta) VALUES (1, ?, ?)", {name, meta});
        // Must be read before the stock row is inserted, since after that the last id would be the
        // stock row's.
        const int64_t id = db->lastInsertId();
        db->run("INSERT INTO stocks (business_id, product_id, productStock, sales_price) VALUES (1, ?, ?, ?)",
                {id, stock, price});
        return id;
    };
    const int64_t chosen = product("Panadol", R"({"generic_name":"Paracetamol"})", 10, 50);
    product("Calpol", R"({"generic_name":"PARACETAMOL"})", 5, 30);
    product("Mara Moja", R"({"generic_name":"Paracetamol"})", 0, 10);  // out of stock
    product("Para Plus", R"({"generic_name":"Paracetamol caffeine"})", 5, 20);
    // Used as a LIKE pattern, "50% dextrose" would also match "500 dextrose", the generic name of
    // the next product.
    const int64_t odd = product("Odd", R"({"generic_name":"50% dextrose"})", 5, 20);
    product("Wider", R"({"generic_name":"500 dextrose"})", 5, 20);
    const Alternatives a = findAlternatives(*db, 1, chosen);
    EXPECT_EQ(a.generic, "Paracetamol");
    // Calpol matches although its generic name is in capitals. Panadol is the chosen product
    // itself, Mara Moja has no stock, and the generic name of Para Plus merely begins the same
    // way.
    ASSERT_EQ(a.found.size(), 1u);
    EXPECT_EQ(a.found[0].name, "Calpol");
    EXPECT_TRUE(findAlternatives(*db, 1, odd).found.empty()); // "%" matches itself only
    // Meta that is not JSON gives an empty generic name instead of an error, so one bad product
    // cannot break the search.
    const int64_t none = product("Plain", "not json", 5, 20);
    EXPECT_EQ(findAlternatives(*db, 1, none).generic, "");
}

} // namespace
} // namespace tillora
