// The English chapters of the pharmacy's daily-work guide, and the search over
// both languages.
#include "desk/product/maker_contact.h"
#include "desk/manual/user_manual.h"

#include "desk/kit/swahili.h"

#include <initializer_list>

namespace tillora {


namespace {

// The screens each chapter sends the reader to, by chapter in manual order
// (the same in both languages); none for chapters about sign-in or help.
const std::vector<QStringList>& chapterScreens() {
    // Rows are tied to chapters by position alone, so a chapter added, removed or moved needs the
    // same change here and in both language lists. The empty rows are placeholders: without the
    // one for Forgot password (index 17), that chapter would take {"packs", "pos"} and the
    // chapters after it would each shift by one row. The table is built on the first call and then
    // reused.
    static const std::vector<QStringList> screens = {
        {"settings"},                      // Getting started
        {"pricelist", "medicines", "pos"}, // Pricing the medicine list
        {"pos"},                           // Making a sale
        {"pos", "debts"},                  // Credit sales and collecting debts
        {"sales", "purchases"},            // Returns
        {"purchase"},                      // Receiving stock
        {"medicines"},                     // Adding medicines
        {"rx"},                            // Prescription register
        {"controlled"},                    // Controlled drugs register
        {"insurance"},                     // Insurance claims
        {"dayend"},                        // Day end
        {"stocktake", "expiry"},           // Stock take and write-offs
        {"reports", "vat"},                // Reports and KRA
        {"expenses", "income"},            // Expenses and other income
        {"staff"},                         // Staff and permissions
        {"devices"},                       // Printing
        {"backup"},                        // Backup and restore
        {},                                // Forgot password
        {"packs", "pos"},                  // Selling boxes, strips and tablets
        {"customers"},                     // Patients and allergy warnings
        {"refills"},                       // Refill reminders
        {"clinic", "adr", "fridge"},       // Clinic services, reactions and fridge log
        {"alternatives"},                  // Finding alternatives
        {"shift"},                         // Shift handover
        {"credit"},                        // Credit limits and debt reminders
        {"loyalty"},                       // Loyalty points
        {"po", "quotes"},                  // Purchase orders and quotations
        {"recall"},                        // Batch recall and near-expiry stock
        {"bulkprice"},                     // Bulk pricing
        {"mpesa"},                         // M-Pesa matching
        {"statements"},                    // Statements
        {"insights"},                      // Business insights
        {"audit"},                         // Activity log
        {"interactions", "dose"},          // Interactions, doses and stock checks
        {},                                // Language and currency
        {},                                // Help and support
    };
    return screens;
}

} // namespace

// Works in a fixed order: pick the language, attach the screens by position, then filter. The
// result is a fresh vector owned by the caller, so changing it leaves the built-in lists as they
// were.
std::vector<ManualChapter> manualChapters(const QString& language, const QString& query) {
    // Needed in both branches: the English list is the fallback text and also the source of the
    // icons for the Swahili chapters.
    const std::vector<ManualChapter>& english = englishManual();
    std::vector<ManualChapter> chapters;
    // Whatever code this test turns down, an empty one included, gets the English chapters; there
    // is no error for an unknown language.
    if (isSwahiliCode(language)) {
        const std::vector<SwahiliChapter>& swahili = swahiliManual();
        // Room for the largest possible result, so the loop below does not reallocate while it
        // appends.
        chapters.reserve(swahili.size());
        // Stops at the shorter list, because a Swahili chapter without an English one at the same
        // index has no icon to borrow. The fourth member, screens, keeps its empty default here
        // and is filled further down for both languages.
        for (size_t i = 0; i < swahili.size() && i < english.size(); ++i)
            chapters.push_back({swahili[i].title, english[i].icon, swahili[i].paragraphs});
    } else {
        // A copy, since screens are written into the chapters below and the shared list is const.
        // The strings inside are implicitly shared by Qt, so the copy does not duplicate their
        // text.
        chapters = english;
    }
    // One table serves both languages, which works because the Swahili chapters stand at the same
    // indexes as the English ones.
    const std::vector<QStringList>& screens = chapterScreens();
    // Has to run before the search below, while an index still means the place in the manual. If a
    // search left just the batch recall chapter (index 27), filling the screens afterwards would
    // give it row 0, {"settings"}, instead of {"recall"}. A chapter beyond the end of the table
    // keeps an empty screen list.
    for (size_t i = 0; i < chapters.size() && i < screens.size(); ++i) chapters[i].screens = screens[i];

    // The search text is normalised once, here, and the chapter text is lowered as it is compared.
    // "  Refill " becomes "refill". Blanks inside the text stay as typed, so "day  end" with two
    // blanks does not find "Day end".
    const QString q = query.trimmed().toLower();
    // A blank search means no filter. An empty string is contained in every string, so the loop
    // would keep all chapters anyway; returning here saves the work.
    if (q.isEmpty()) return chapters;
    std::vector<ManualChapter> kept;
    // The reference is not const so that a matching chapter can be moved out below; a const one
    // would turn that move into a copy.
    for (ManualChapter& chapter : chapters) {
        // The whole search text is matched as one substring, not word by word and not at word
        // starts: "rent" finds the expenses chapter, but also the patients chapter through
        // "current medicines". Screen ids are not searched, so "pricelist" finds nothing in the
        // English chapters.
        bool hit = chapter.title.toLower().contains(q);
        // Testing !hit first skips the paragraphs when the title has matched and ends the loop at
        // the first paragraph that matches. A chapter is therefore kept once, however many of its
        // paragraphs hold the text.
        for (qsizetype i = 0; !hit && i < chapter.paragraphs.size(); ++i)
            hit = chapter.paragraphs[i].toLower().contains(q);
        // Moving is fine because chapters is a local vector that is not read again after its
        // element has been visited. Appending in loop order keeps the manual's order.
        if (hit) kept.push_back(std::move(chapter));
    }
    // Empty when nothing matched; the caller has to expect a list without chapters.
    return kept;
}

// Returns the same list on each call, by reference to a static, so the reference stays valid while
// the program runs and no caller can change the chapters through it. The order of the add calls
// below is the manual order that the icons, the screens and the Swahili chapters rely on.
const std::vector<ManualChapter>& englishManual() {
    // The lambda is called on the spot, so the list can be filled step by step and still be const
    // afterwards. C++ runs this initialiser once, on the first call, even when several threads
    // arrive together.
    static const std::vector<ManualChapter> chapters = [] {
        std::vector<ManualChapter> list;
        // Each element of the braces becomes one QString, hence one paragraph, while neighbouring
        // literals with no comma between them are joined by the compiler. The commas therefore
        // decide the paragraph count, which has to agree with the Swahili chapter: a comma left
        // out merges two paragraphs, and one too many splits a sentence. A joined piece needs its
        // trailing blank, or two words run together.
        const auto add = [&list](const char* title, DeskIcon icon, std::initializer_list<QString> paragraphs) {
            // The screens member is left at its empty default; manualChapters fills it in its own
            // copy, so callers reading this list directly see no screens.
            list.push_back({QString::fromUtf8(title), icon, QStringList(paragraphs)});
        };

        // Eight literals make four paragraphs here, as the commas fall after the second, third,
        // fifth and eighth. The password minimum of 6 characters is stated again in the
        // forgotten-password chapter, so the two have to change together.
        add("Getting started", DeskIcon::book, {
            "Create your account with your name, e-mail and a password of at least 6 characters. Everything stays on "
            "this computer, so no internet connection and no e-mail confirmation are needed.",
            "Then set up the pharmacy: its name, phone number, location and the cash in the drawer today.",
            "Tillora loads the full list of Kenyan medicines into your new account in a few seconds, so you do not "
            "have to type the catalogue yourself.",
            "Open Pharmacy Settings and choose \"KRA PIN, PPB licence, pharmacist\". Enter your KRA PIN, PPB premises "
            "licence number and the pharmacist in charge with their registration number. They are printed on your "
            "receipts.",
        });

        // The column names are quoted as the user sees them in the spreadsheet, and the text tells
        // the reader to keep their order. If the export's headings change, this paragraph has to
        // follow.
        add("Pricing the medicine list", DeskIcon::tag, {
            "The medicine list arrives with names, generic names and quantities, but without prices, batch numbers "
            "or expiry dates. Fill them in before or as you sell.",
            "The fastest way is the Price List page: Export to Excel, fill in Purchase Price, Sale Price, Batch No "
            "and Expire Date, then Import from Excel. Keep the columns in their order; matching medicines are "
            "updated and new ones are added.",
            "You can also price one medicine at a time: open it in Medicines & Stock and type its prices, or correct "
            "a single batch there.",
            "At the till, a medicine without a price asks you for one. The price you type is saved on that batch "
            "when the sale is completed, so you only type it once.",
        });

        // The longest walk-through, following one sale from opening the till to the receipt, so
        // the paragraphs depend on their order. The manager's PIN mentioned for selling below the
        // saved price is the approval that ManagerPin describes.
        add("Making a sale", DeskIcon::till, {
            "Press F2 to open the till. Type part of the brand or generic name or the start of the code, or scan "
            "the barcode; Enter adds the best match. To find a batch number, search for it in Medicines & Stock.",
            "The till takes stock from the batch that expires first. Expired batches and batches on hold are never "
            "offered, and a batch expiring within 90 days is flagged on the line.",
            "Change the quantity or the price on the line. A price below the lowest allowed price is refused, and "
            "selling below the saved price needs the right to change prices or a manager's PIN.",
            "Choose a customer by name or phone, or leave the sale as a walk-in (guest) sale. A chosen customer "
            "brings their price level, allergies, credit and points.",
            "Give a discount on a line or on the whole bill, in shillings or as a percentage. VAT is added at the "
            "medicine's VAT rate when its price is before VAT, and shown in the totals.",
            "Take payment in one or more types: Cash, M-Pesa, Card, Bank Transfer, Insurance or Cheque, split as "
            "the customer pays. Type the M-Pesa code in the box beside the M-Pesa amount; it is kept with the sale.",
            "Press F10 or Complete sale to save. Then print the receipt (P) or an A4 invoice (I); from Sales History "
            "you can reprint it or save it as a PDF to send to the customer.",
        });

        // Two screens belong to this chapter, "pos" for making the debt and "debts" for collecting
        // it. Credit limits have a chapter of their own further down, at index 24.
        add("Credit sales and collecting debts", DeskIcon::wallet, {
            "When a customer pays less than the total, the rest goes on their account. Choose the customer first: "
            "the till does not complete an unpaid sale without a customer.",
            "Debts & Payments lists what each customer owes you and what you owe each supplier, with unpaid "
            "invoices grouped by age.",
            "Record a payment from that list or from the customer's page; it clears the oldest invoices first. "
            "Unpaid receipts without a named customer are listed there too and collected by their invoice number.",
            "Open Statements to see each customer's or supplier's invoices and payments in date order, with the "
            "balance now.",
        });

        // Covers both directions, goods back from a customer and goods back to a supplier, which
        // is why its row holds "sales" and "purchases".
        add("Returns", DeskIcon::swap, {
            "To return items of a sale, open it in Sales History and choose Return items. Type the quantity returned "
            "on each line; the stock goes back into the same batch and the customer's balance or your cash is "
            "adjusted.",
            "To send goods back to a supplier, open the purchase in Purchase History and choose Return to supplier. "
            "The stock goes down and what you owe the supplier is reduced.",
        });

        // This chapter's screen id is "purchase", for entering new stock; it differs by one letter
        // from the "purchases" used by the returns chapter, so the two are easily swapped.
        add("Receiving stock (purchases)", DeskIcon::truck, {
            "Add your suppliers under Suppliers, with a name and a phone number.",
            "Press F6 for a new purchase. Choose the supplier, the date and their invoice number, then add each "
            "medicine with its batch number and expiry date.",
            "Always enter the batch and expiry: the expiry tracker and selling the first-expiring batch first "
            "depend on them.",
            "Type the quantity, any bonus units, the cost and the selling price. When you save, the stock rises on "
            "that batch and the batch takes the new prices.",
            "Pay all, part or nothing now. What you do not pay goes on the supplier's balance, and you pay it later "
            "from Debts & Payments.",
        });

        // The idea of stock held in batches is explained here, and the chapters on write-offs,
        // recall and bulk pricing build on it.
        add("Adding medicines", DeskIcon::medicine, {
            "In Medicines & Stock choose New medicine. Fill in the brand name, the generic name and strength, the "
            "shelf or location, the category, the unit and the form.",
            "Each medicine keeps its stock in batches, each with its own batch number, expiry date and prices. A new "
            "medicine can start with an opening batch.",
            "Set \"Reorder when stock falls to\". When the stock on hand falls below that number, the medicine "
            "appears on the Reorder List.",
            "Choose the VAT rate: VAT Exempt for most medicines, or VAT 16% for items that carry VAT.",
            "Select a medicine and choose Labels to print barcode shelf labels. You can also scan a box's barcode "
            "into the code field so that the till finds it by scanning.",
        });

        add("Prescription register", DeskIcon::prescription, {
            "Choose New entry and record the patient, the prescriber with their KMPDC or registration number, the "
            "hospital or clinic, the medicines with strength, dose and quantity, and who dispensed. The till also "
            "adds an entry when it sells a prescription-only medicine.",
            "Search the register by patient, prescription number, prescriber, medicine or phone.",
            "For an inspection, use Export to Excel to save the register as a spreadsheet.",
        });

        // The order of the steps matters to the reader: with 100 recorded as Received and 30
        // dispensed the balance is 70, and destroying 80 is then refused. Without the opening
        // entry even the first dispensing would exceed the balance of 0.
        add("Controlled drugs register", DeskIcon::lock, {
            "Record every receipt, dispensing and destruction of a controlled drug. The till also writes an entry "
            "when it sells a controlled (DDA) medicine.",
            "Before the first dispensing, record the stock you already hold as Received, so that the register starts "
            "from the right balance.",
            "The app works out the running balance of each drug. Entries can be neither edited nor deleted, so the "
            "balance stays trustworthy.",
            "Dispensing or destroying more than the recorded balance is refused: record the receipt first.",
        });

        // A split as the text means it: on a bill of 1,000 with a co-payment of 200, the sale
        // carries 800 as Insurance and 200 as Cash or M-Pesa, and the claim records both amounts.
        add("Insurance claims", DeskIcon::shield, {
            "Sell the medicine with the Insurance payment type. When the patient pays a co-payment, split the "
            "payment between Insurance and Cash or M-Pesa.",
            "Then add a claim in Insurance & SHA: the insurer or SHA, member number, patient, sale invoice number, "
            "the amount claimed and the co-payment.",
            "Move the status from Pending to Submitted to Paid or Rejected. The page shows how much is still "
            "awaiting payment and how much has been received.",
        });

        // Over or short compares the counted cash with what the drawer should hold: 4,800 counted
        // against 5,000 is 200 short. The text warns that closing a date again replaces its
        // closing, so the earlier figures are not kept beside the new ones.
        add("Day end (Z report)", DeskIcon::receipt, {
            "At closing, open Day End. Enter the opening float and the cash you counted in the drawer.",
            "The screen shows the cash the drawer should hold and whether you are over or short.",
            "It also shows the M-Pesa total of the day's sales. Compare it with your M-Pesa statement before you "
            "close.",
            "Choose Close the day, and print the Z report with the print button at the top. Past closings are listed "
            "below; closing the same date again replaces its closing.",
        });

        // The count typed is the new quantity itself, not a difference: for a batch recorded at 50
        // with 47 on the shelf the reader enters 47, not 3.
        add("Stock take and write-offs", DeskIcon::checklist, {
            "In Stock Take, find the batch, enter what is really on the shelf and choose the reason: Count "
            "correction, Expired, Damaged, Theft or loss, Returned to supplier or Donated. The batch is set to the "
            "counted quantity.",
            "The latest corrections are listed on the same page, and each one shows on the medicine's stock card.",
            "The Expiry Tracker groups batches as expired, or expiring within 30, 90 or 180 days. Write off expired "
            "batches there.",
            "Dispose of expired medicines by the Pharmacy and Poisons Board's rules and keep the proof of disposal.",
        });

        add("Reports and KRA", DeskIcon::chart, {
            "The Reports Centre (F9) runs each report over the dates you choose, and exports it to Excel or prints "
            "it as an A4 PDF.",
            "The Dashboard shows charts of your sales and profit.",
            "The KRA VAT Summary shows a month's sales, output VAT and input VAT, and exports the sales register for "
            "your tax agent.",
            "eTIMS invoices are sent to KRA only when the eTIMS link is switched on under Online Services; the KRA "
            "eTIMS Invoices page shows what has been sent.",
        });

        add("Expenses and other income", DeskIcon::coins, {
            "Record expenses such as rent, salaries, licences and statutory payments (NSSF, SHIF, housing levy) "
            "under Expenses.",
            "Record income from services such as nebulization, blood pressure checks or injections under Other "
            "Income.",
        });

        // The manager's PIN here is the one checked by ManagerPin::match, which accepts owners and
        // also staff given "approve", so the approver need not be the owner.
        add("Staff and permissions", DeskIcon::people, {
            "The owner adds each member of staff in Staff & Permissions with their own e-mail and password.",
            "Tick the screens each person may open and the actions they may take. When someone tries an action they "
            "may not take, a manager's PIN can approve it.",
            "Staff sign in on the same computer with their own account, and every sale is recorded under the name "
            "of whoever made it.",
        });

        add("Printing", DeskIcon::printer, {
            "In Pharmacy Settings choose the receipt printer and the paper: an 80 mm or 58 mm roll, or an A4 page. "
            "Use Test with last sale to check it.",
            "The receipt shows your pharmacy's name, address and phone at the top and your thank-you message at the "
            "bottom.",
            "You can print any past sale again from Sales History, as a receipt or as an A4 invoice.",
        });

        // Two kinds of copy are kept apart on purpose: the daily copy stays on the same computer
        // and is lost with it, so the text still asks for an evening backup stored elsewhere.
        add("Backup and restore", DeskIcon::backup, {
            "Your records live only on this computer. Nobody else holds a copy, so if the computer is lost or broken "
            "without a backup, the records are lost.",
            "Back up every evening with Back up now in Backup & Restore, and send the backup file elsewhere: a USB "
            "drive, e-mail or cloud storage.",
            "A restore replaces all the data on this computer with the data of the backup, and Tillora restarts.",
            "Tillora also keeps a daily copy of its data on this computer, made the first time it opens each day; "
            "the copies of the last 14 days are kept and can be restored from the Restore page.",
        });

        // Its screens row is empty, as the reader is not signed in at this point and the steps
        // happen on the sign-in and reset screens.
        add("Forgot password", DeskIcon::key, {
            "On the sign-in screen choose Forgot password? The reset screen shows this computer's Device ID.",
            "Contact the support team with that Device ID to get a reset code. The code works only on this computer "
            "and only for two days.",
            "Enter your e-mail, the reset code and a new password of at least 6 characters, then sign in with the "
            "new password.",
        });

        // The warning to convert once follows from the arithmetic. With 10 boxes of 100 at 500
        // each, converting gives 1,000 units at 5; a second run would give 100,000 units at 0.05.
        add("Selling boxes, strips and tablets", DeskIcon::layers, {
            "Stock is always kept in the smallest unit you sell, usually one tablet, and batch prices are prices of "
            "one unit.",
            "In Packs & Units, add the packs of a medicine: a name such as Strip or Box, the number of units in it "
            "and the price of the whole pack.",
            "At the till, choose the pack when you add the medicine; the till works out the units and the unit "
            "price.",
            "Receipts show the quantity in single units.",
            "If your stock was counted in packs, use \"My stock was counted in packs: convert to single units\" once. "
            "It multiplies the quantities and divides the prices, so do it only once per medicine.",
        });

        // The text states what the allergy check leaves out, interactions and doses, so that
        // nobody relies on it for those; they have their own chapter at index 33.
        add("Patients and allergy warnings", DeskIcon::warning, {
            "Patients and customers are one list in Customers & Patients. A phone number can belong to only one "
            "customer.",
            "Type allergies separated by commas, for example: penicillin, sulpha. Write None when there are none.",
            "Keep the patient's details there too: date of birth, sex, ID number, conditions, current medicines and "
            "insurance.",
            "At the till, a medicine that matches a customer's allergy by name or by a common drug family stops for "
            "the pharmacist to confirm. It does not check interactions or doses.",
            "In the registers, choose the patient from your customers. A new patient typed with a name and a phone "
            "is added to your customers when the entry is saved.",
            "A customer's medical history shows their prescriptions, reactions, clinic services and the medicines "
            "they bought.",
        });

        // The next date counts from the day of dispensing, not from the date that was due: with a
        // 30-day interval, a refill due on day 30 but given on day 33 is next due on day 63, not
        // day 60.
        add("Refill reminders", DeskIcon::repeat, {
            "Add each chronic patient with the medicine, how many days between refills and the next refill date.",
            "Patients who are due come first, with the days left or late beside each name.",
            "WhatsApp or SMS opens a ready-written reminder in that app; you send it from there.",
            "After dispensing, tap Refilled today: the next date moves forward from today by the refill interval.",
        });

        add("Clinic services, reactions and fridge log", DeskIcon::stethoscope, {
            "Record clinic services such as blood pressure, blood sugar or injections, and add the fee under Other "
            "Income.",
            "Record suspected adverse drug reactions, report them to the Pharmacy and Poisons Board, and then mark "
            "the entry as reported.",
            "Log the vaccine and insulin fridge twice a day. A reading outside 2 to 8 degrees Celsius is marked Out "
            "of range, and readings cannot be edited.",
        });

        add("Finding alternatives", DeskIcon::compare, {
            "Choose a medicine in Alternatives to see other medicines in stock with the same generic name, cheapest "
            "first.",
            "Check the strength and the form, and follow the prescription and the substitution rules before you "
            "swap a medicine.",
        });

        add("Shift handover", DeskIcon::clock, {
            "Open a shift with the opening float in the drawer.",
            "To close it, enter the cash counted in the drawer; the screen shows whether it is over or short, and "
            "closed shifts stay listed on the screen.",
            "The day end still covers the whole day, whatever shifts were run.",
        });

        // A limit of 0 switches the check off, so it cannot be used to stop credit. With a limit
        // of 1,000 and 800 owing, a further 300 on account would make 1,100 and is refused.
        add("Credit limits and debt reminders", DeskIcon::creditCard, {
            "Credit Control lists your customers by what they owe, largest first.",
            "Tap a customer to set a credit limit; 0 means no limit. A credit sale that would take the customer "
            "above the limit is refused.",
            "WhatsApp or SMS sends a polite reminder with the balance.",
        });

        // Points follow the money paid: on a bill of 1,000 with 600 paid and 400 left on account,
        // 600 counts. A return takes points back so that returned goods do not keep earning.
        add("Loyalty points", DeskIcon::star, {
            "In Loyalty Points, switch on Reward customers with points, then set the shillings paid for one point "
            "and the discount value of one point.",
            "Points are earned only on money actually paid, not on the part left on account, and walk-in (guest) "
            "sales earn none.",
            "At the till, choose the customer and use Use points; their value comes off the bill as a discount.",
            "A return takes back points for the amount returned.",
        });

        // Orders and quotations share a chapter but differ in effect: receiving an order raises
        // stock and the supplier's balance, while a quotation leaves stock alone.
        add("Purchase orders and quotations", DeskIcon::clipboard, {
            "Create a purchase order to a supplier with the medicines you need, or with Add low stock. Quantities "
            "are in single units.",
            "Share copies the order as text, ready to paste into WhatsApp or an e-mail to the supplier.",
            "When the goods arrive, use Receive and enter the cost, selling price, batch and expiry. The stock and "
            "the supplier's balance are updated.",
            "Quotations price a list of medicines for a customer or an insurer. They do not change the stock.",
        });

        add("Batch recall and near-expiry stock", DeskIcon::block, {
            "In Batch Recall, hold a batch for a recall or quarantine; the till cannot sell it until you release it.",
            "From the Expiry Tracker, lower the price of a batch that is near expiry, or hold it for return to the "
            "supplier. The supplier return list can be exported.",
            "Expired batches can never be sold.",
        });

        // Rounding goes up, never down: a cost of 81 with a markup of 25% is 101.25, which becomes
        // 102, 105 or 110 for steps of 1, 5 and 10.
        add("Bulk pricing", DeskIcon::percent, {
            "Bulk Pricing is for the owner only. It sets the retail price to the cost plus a markup, rounded up to "
            "the nearest KSh 1, 5 or 10, or left unrounded when you choose No rounding.",
            "By default it prices only medicines without a price, and it updates only batches that have a cost "
            "price.",
            "Medicines with a regulated price must still be checked and priced by hand.",
        });

        // Linking by amount needs a single candidate. If two M-Pesa sales of 500 fall on the same
        // day, a message for 500 without a code stays unlinked, since either sale could be the
        // one.
        add("M-Pesa matching", DeskIcon::phone, {
            "At the till, type the M-Pesa code with the M-Pesa payment.",
            "In M-Pesa Match, paste the M-Pesa messages copied from the phone and choose Read messages.",
            "A message is linked to the sale that holds its code. Without a code, it is linked only when exactly one "
            "M-Pesa sale that day has exactly that amount.",
            "Check the messages marked Not matched yourself. This page reads pasted messages only; it has no link to "
            "the M-Pesa payment service.",
        });

        add("Statements", DeskIcon::document, {
            "Statements shows a customer's or supplier's invoices and payments in date order, with the balance.",
            "Use Export to Excel to send the statement.",
        });

        add("Business insights", DeskIcon::lightbulb, {
            "Insights is for the owner only. It shows sales, profit, stock value and the money in stock expiring "
            "within 90 days.",
            "A items bring the first 80% of sales: never run out of them. Dead stock lists medicines that did not "
            "sell in the period.",
            "It also shows sales by staff, the payment mix and the busiest hours; Share copies a short summary.",
        });

        // The log is part of the data a restore replaces, so entries made after the backup are
        // gone from it once that backup is restored.
        add("Activity log", DeskIcon::history, {
            "The Activity Log is for the owner only. It shows who added, changed or deleted sales, stock, prices and "
            "more.",
            "Entries can be neither edited nor removed. Restoring a backup brings back the log as it was when the "
            "backup was made.",
        });

        add("Interactions, doses and stock checks", DeskIcon::bolt, {
            "Interaction Check compares medicines against a short built-in list of well-known interactions. The "
            "list is not complete, so use a current clinical reference too.",
            "The Dose Calculator only does the weight-based arithmetic. Take the dose and the maximum from a "
            "clinical reference and check the answer yourself.",
            "Stock Runway shows how many days each medicine's stock lasts at its recent rate of sale, shortest "
            "first.",
            "Margin Check (owner only) lists batches in stock whose selling price is below cost or leaves a thin "
            "margin, and counts the batches without a selling price.",
        });

        add("Language and currency", DeskIcon::translate, {
            "In Pharmacy Settings choose Kiswahili to show this guide and most of the pharmacy tools in Swahili.",
            "Amounts are in Kenya shillings (KSh), the currency a new pharmacy is set up with.",
        });

        // The contact details are filled in while the list is first built, so the stored
        // paragraphs hold the real text and a search for the support number finds this chapter.
        // These two elements are already QStrings and can stand beside plain literals because the
        // parameter is a list of QString.
        add("Help and support", DeskIcon::info, {
            QStringLiteral("For help, call or WhatsApp the support team on %1.")
                .arg(QString::fromUtf8(kMakerSupportNumber)),
            QStringLiteral("Guides and news are on %1.").arg(QString::fromUtf8(kMakerWebAddress)),
            "Have your Device ID ready: it is on the sign-in screen and on the About Tillora page.",
            "When something goes wrong, send the support team the log file with your Device ID. About Tillora shows "
            "where the log is (tillora.log in the data folder) and shows it in its folder. The log holds the "
            "program's messages, never passwords or customers' names and phone numbers.",
        });

        return list;
    }();
    return chapters;
}

} // namespace tillora
