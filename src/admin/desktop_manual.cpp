// The chapters of the desktop guide, and how their references to screens and
// keys are filled in from the module table.
#include "admin/desktop_manual.h"

#include "desk/product/maker_contact.h"

#include <QRegularExpression>

#include <initializer_list>

namespace tillora {

// Holds the guide as written, with references such as {key:pos} still in place; desktopManual()
// fills in a copy. The order of the add() calls is the order of the chapters, and
// DesktopManualScreen finds a chapter by its position, counted from 0: "Backups" is 8 and "Help
// and support" is 16. A chapter inserted in the middle moves the later positions up by one.
const std::vector<ManualChapter>& desktopManualSource() {
    // The lambda runs on the first call and its result is kept until the program ends, so later
    // calls only hand out the same list. Threads that arrive during the first call wait for it to
    // finish, as C++ requires of a local static.
    static const std::vector<ManualChapter> chapters = [] {
        std::vector<ManualChapter> list;
        // Turns the literals into a QStringList at once, so no chapter points back into the
        // braces, whose array is gone after the call.
        const auto add = [&list](const char* title, DeskIcon icon, std::initializer_list<const char*> paragraphs) {
            QStringList texts;
            // Decoded as UTF-8 because the text goes beyond ASCII, such as the dash in "0–30" in
            // the chapter on debts.
            for (const char* p : paragraphs) texts << QString::fromUtf8(p);
            list.push_back({QString::fromUtf8(title), icon, texts});
        };

        // Literals with no comma between them are joined into one paragraph, so a piece that goes
        // on needs its own space at the end, and a lost comma would run two paragraphs together.
        // Keys written out in words, such as Ctrl+W, are not looked up: when such a shortcut
        // changes, this text has to be edited by hand.
        add("Getting started", DeskIcon::flag, {
            "Create your account, then set up the pharmacy with its name, phone, address and the cash in the drawer "
            "today. Everything is kept on this computer; no internet connection is needed.",
            "The full Kenyan medicine list (3,500+ items) is loaded into stock for you. You only add prices, batches "
            "and quantities as stock arrives.",
            "The sidebar groups every screen under Sell, Stock, People, Pharmacy, Money, Reports and Settings. "
            "Screens open as tabs: Ctrl+W or the middle mouse button closes one, and Ctrl+Tab moves to the next.",
            "Ctrl+K finds any screen by its name, or shows a medicine's price and stock as you type its name.",
        });

        // With a module titled "Till" whose key label is "F2", the first words become "F2 opens
        // the Till". The article and the rest of the sentence stay as typed, so they have to suit
        // the title.
        add("Selling at the till", DeskIcon::till, {
            "{key:pos} opens the {screen:pos}. Scan a barcode or type part of a name and press Enter to add the best "
            "match, or double-click a row to add it.",
            "Change the quantity, the price or the line discount in the sale. Ctrl + and Ctrl - change the quantity, "
            "and Ctrl+Delete removes the line.",
            "Stock comes from the batch that expires first, across batches when one is not enough. Expired batches "
            "and batches on hold never appear.",
            "Choosing a customer sets their price level and shows their allergies, points and credit; Ctrl+N adds a "
            "new customer. A medicine that matches a known allergy stops the sale until the pharmacist confirms it, "
            "and known interactions show in a red box.",
            "Split the payment between methods when needed, and type the M-Pesa code so that it shows on the receipt "
            "and in the reports. The change to give shows in large green figures.",
            "F8 holds a sale and Ctrl+R recalls it. F10 or Ctrl+Enter completes the sale; then P prints the receipt, "
            "I prints an A4 invoice and Enter starts the next customer.",
        });

        // A filled title can be the subject of its sentence. This one is followed by the singular
        // "lists", while {screen:promos} and {screen:rxscans} further down take the plural "give"
        // and "keep"; a title that changes number in the module table needs its verb changed here.
        add("Medicines, batches and prices", DeskIcon::medicine, {
            "{screen:medicines} ({key:medicines}) lists the stock, next expiry, cost, price and margin of every "
            "medicine. Filter chips show low stock, out of stock, expiring, expired or unpriced medicines, and a "
            "click on a column heading sorts by it.",
            "A medicine's batches show on the right. Their number, expiry and prices can be corrected there; "
            "quantities change only through sales, purchases, returns and stock take.",
            "Print barcode shelf labels for a medicine, or scan a box into its code field so the till finds it by "
            "its barcode.",
            "Every list exports to Excel, and the {screen:pricelist} page imports prices from a workbook.",
        });

        // "purchase" and "purchases" are two separate ids, one for entering an invoice and one for
        // the list of them. With both in the table, a slip between them fills in the wrong title
        // and leaves no trace in `unresolved`.
        add("Receiving stock", DeskIcon::truck, {
            "{key:purchase} opens a {screen:purchase}. Choose the supplier and type their invoice number, then for "
            "each line the batch, expiry, quantity, bonus units and cost. The selling price is filled in from the "
            "default markup.",
            "Bonus units lower the unit cost of the line. Pay all, part or nothing now: the rest goes on the "
            "supplier's account.",
            "{screen:purchases} keeps every invoice, with returns to the supplier. The owner can delete an invoice "
            "when none of its stock was sold.",
        });

        add("Customers, patients and debts", DeskIcon::people, {
            "{screen:customers} ({key:customers}) keeps each person's contact details, price level and credit limit, "
            "and their patient details: date of birth, sex, ID, allergies, conditions, current medicines and "
            "insurance, with their history and balance.",
            "{screen:debts} ages what each customer owes in 0–30, 31–60, 61–90 and over 90 days. A payment clears "
            "the oldest invoices first, and a WhatsApp reminder is one click.",
        });

        add("Pharmacy registers and tools", DeskIcon::shield, {
            "The statutory registers and pharmacy tools in the sidebar work as in the phone app: prescriptions, "
            "controlled drugs, insurance and SHA claims, dispensing labels, refill reminders, clinic checks, adverse "
            "reaction reports for the PPB and the fridge log.",
            "The {screen:interactions} and the {screen:dose} are aids only. The interaction list is short: a current "
            "clinical reference and the pharmacist's judgement come first.",
        });

        // The two references to "reports" are filled separately. If that module had a title but no
        // key, the title would appear and "{key:reports}" would stay between the round brackets.
        add("Reports and closing the day", DeskIcon::chart, {
            "The {screen:reports} ({key:reports}) holds the profit and loss; sales by day, medicine, category, "
            "cashier and payment method; busy hours; purchases by supplier; returns; stock value; expiry; dead "
            "stock; stock losses and debt collections. Each exports to Excel or prints on A4.",
            "Use {screen:shift} when cashiers change, and the {screen:dayend} to count the drawer at closing.",
        });

        add("Staff and security", DeskIcon::badge, {
            "Each cashier gets an account with their own email and password, and the owner ticks the groups of "
            "screens they may open. Profit, insights, the activity log and the settings are for the owner only.",
            "Ctrl+L locks the screen; unlock it with the password, or switch user.",
            "The {screen:audit} records every sale, change, deletion and sign-in, and cannot be edited.",
        });

        // Only the screen's title is filled in here. The folder name and the words "Open restore"
        // are plain text and do not follow a change made elsewhere.
        add("Backups", DeskIcon::backup, {
            "A backup is made automatically once a day and every time the program closes, into the \"Tillora "
            "Backups\" folder under Documents. Move that folder to a USB drive or a cloud-synchronised folder so a "
            "copy lives away from this computer.",
            "Moving from the phone app: make a backup on the phone, copy the zip file to this computer, then open "
            "{screen:backup} and choose \"Open restore\".",
        });

        // Seven keys here come from the module table and the others are typed out. A module that
        // loses its key shows up at once, as in "{key:sales} the sales history".
        add("Keyboard shortcuts", DeskIcon::key, {
            "Anywhere: {key:manual} this manual, {key:pos} the till, {key:medicines} medicines, {key:customers} "
            "customers, {key:purchase} a new purchase, {key:sales} the sales history, {key:reports} reports, Ctrl+K "
            "find anything, Ctrl+L lock, Ctrl+W close the tab, Ctrl+Tab the next tab and Ctrl+B hides or shows the "
            "sidebar.",
            "At the till: Enter adds, Esc clears the search, F8 holds, Ctrl+R recalls, Ctrl+N adds a customer, Ctrl "
            "+ and Ctrl - change the quantity, Ctrl+Delete removes the line, and F10 or Ctrl+Enter completes the "
            "sale.",
            "In any form, Ctrl+Enter saves.",
        });

        add("Staff roles and manager PIN", DeskIcon::shield, {
            "In {screen:staff}, start each person from a role (Cashier, Pharmacist, Store keeper, Accountant or "
            "Manager) and fine-tune the screens they may open and the actions they may take.",
            "The owner sets a manager PIN for themselves and for each Manager. When staff try something they may "
            "not do, a manager types the PIN on the spot, and every approval goes into the activity log with both "
            "names.",
        });

        add("Promotions, drawer, display and touch", DeskIcon::tag, {
            "{screen:promos} give a percentage off one medicine, a category or everything between two dates, from a "
            "minimum quantity. The till applies the best one and shows it on the line; promotions do not count "
            "against staff discount limits.",
            "{screen:devices} chooses the receipt printer that drives the cash drawer. The drawer opens on cash "
            "sales, or with the Drawer button, which is logged.",
            "There you also turn on the customer display for a second monitor or a tablet, and touch mode with "
            "bigger rows and an on-screen number pad.",
        });

        // Ids are run together in small letters, as in "smartreorder", because the pattern in
        // desktopManual() takes only a to z. One written as "smart_reorder" would not match at
        // all: it would stay in the text and would not be listed in `unresolved` either.
        add("Stock card, reorders and expired stock", DeskIcon::ledger, {
            "The {screen:stockcard} lists every movement of a medicine with a running balance, by batch if you "
            "wish, and prints for PPB inspections.",
            "{screen:smartreorder} works out quantities from the speed of sales, the supplier's lead time and the "
            "days of stock you want, picks the cheapest supplier and makes the purchase orders in one click. "
            "{screen:supprices} compares what suppliers charge.",
            "{screen:suppreturn} returns expired and recalled batches to the supplier for a credit note, or writes "
            "them off with the disposal method. Both show on the stock card and in the stock losses.",
        });

        add("Prescriptions, labels and alerts", DeskIcon::bell, {
            "{screen:rxscans} keep a scan or photo of a prescription with the patient and the prescription.",
            "Dosage labels print the instructions in English, Kiswahili or both, with warnings and large print.",
            "The bell lists what needs attention today: expired or expiring stock, low stock, refills due, old "
            "debts, the fridge log, backups, eTIMS and updates. Each alert opens the right screen.",
        });

        add("Online services", DeskIcon::cloud, {
            "All of them are optional, under Settings, {screen:online}, and each needs the pharmacy's own account "
            "and keys. Try each in the sandbox first.",
            "KRA eTIMS sends every sale as an electronic tax invoice; sales made offline wait in a queue, and the "
            "KRA details print on reprinted receipts. The M-Pesa prompt sends a payment request to the customer's "
            "phone.",
            "SMS sends refill and payment reminders through the SMS gateway, online backup uploads each daily backup "
            "to the pharmacy's own server, and update alerts announce new versions.",
        });

        add("Prices, levels and prescriptions", DeskIcon::percent, {
            "There are three price levels: Retail, Wholesale and Dealer. The customer sets the level; it can be "
            "switched for the sale or for one line with the price-level right or a manager's PIN.",
            "A selling price is never below the wholesale price (the dealer price on a dealer line, the cost when no "
            "wholesale price is saved). This holds for retail prices on batches and purchases too.",
            "Medicines marked POM or DDA make the till ask for the patient and the prescriber, and the sale writes "
            "the prescription and controlled-drugs registers.",
            "An out-of-stock medicine offers in-stock brands of the same generic. The best-sellers bar, near-expiry "
            "flags on sale lines and Ctrl+P to reprint the last receipt save time, and the sun or moon button "
            "switches the theme, remembered on this computer.",
        });

        // {maker}, {phone} and {web} have no colon, so the reference pattern passes over them and
        // desktopManual() replaces them by plain text search. A misspelt one stays on the page and
        // is not reported.
        add("Help and support", DeskIcon::info, {
            "For help, contact {maker} support on {phone} (phone or WhatsApp) or visit {web}.",
            "Have this computer's Device ID ready when you ask for a password-reset code: it shows on the "
            "{screen:about} page and on the password reset screen.",
        });
        return list;
    }();
    return chapters;
}

// Fills each paragraph in two passes: first the maker's details by plain replacement, then the
// screen and key references, one match at a time from left to right. A reference that cannot be
// filled does not stop the work, and no chapter or paragraph is added or dropped, so positions are
// the same as in desktopManualSource().
std::vector<ManualChapter> desktopManual(const std::vector<DeskModule>& modules, QStringList* unresolved) {
    // Group 1 is the kind and group 2 the module id: "{key:pos}" gives "key" and "pos". It is
    // static so that the pattern is not set up again on each call.
    static const QRegularExpression reference(QStringLiteral("\\{(screen|key):([a-z]+)\\}"));
    // A copy, because the loops below write into the paragraphs. The shared source keeps its
    // references, and a later call with another module table starts from them again.
    std::vector<ManualChapter> chapters = desktopManualSource();
    for (ManualChapter& chapter : chapters) {
        for (QString& paragraph : chapter.paragraphs) {
            // These come before the matching, since the offsets used below are positions in the
            // paragraph as it stands then. The constants are read as Latin-1, one byte for one
            // character, so a UTF-8 character beyond ASCII in them would come out as several wrong
            // ones.
            paragraph.replace(QStringLiteral("{maker}"), QString::fromLatin1(kMakerName));
            paragraph.replace(QStringLiteral("{phone}"), QString::fromLatin1(kMakerSupportNumber));
            paragraph.replace(QStringLiteral("{web}"), QString::fromLatin1(kMakerWebAddress));
            // The result is gathered apart from the paragraph, so the match offsets stay right
            // however long the filled text is. Filled text is not searched again: a title that
            // happened to contain braces would be shown as it is.
            QString out;
            qsizetype from = 0;
            auto it = reference.globalMatch(paragraph);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                // Copies the plain text between the previous match and this one. In "{key:pos}
                // opens the {screen:pos}." the first match covers 0 to 9 and the second starts at
                // 20, so the second round copies the 11 characters of " opens the " and moves
                // `from` on to 32.
                out += paragraph.mid(from, m.capturedStart() - from);
                from = m.capturedEnd();
                // Null when the table has no such id; `filled` then stays empty and the reference
                // is handled below as one that cannot be filled.
                const DeskModule* module = findModule(modules, m.captured(2));
                QString filled;
                if (module) filled = m.captured(1) == QLatin1String("screen") ? module->title : module->keyLabel();
                // An unknown id, an empty title and an empty key label all end here, so the reader
                // sees the reference itself and not a gap in the sentence.
                if (filled.isEmpty()) {
                    filled = m.captured(0);
                    // Adds to whatever the caller's list already holds, and a reference that fails
                    // twice is listed twice. Callers that pass no list get the same text without
                    // the report.
                    if (unresolved) unresolved->append(m.captured(0));
                }
                out += filled;
            }
            // The text after the last match. Without any match `from` is still 0, so this copies
            // the whole paragraph unchanged.
            out += paragraph.mid(from);
            paragraph = out;
        }
    }
    return chapters;
}

} // namespace tillora
