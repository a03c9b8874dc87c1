#include "desk/kit/date_field.h"
#include "desk/kit/date_range_button.h"
#include "desk/kit/dialog.h"
#include "desk/kit/fields.h"
#include "desk/kit/prompts.h"
#include "desk/kit/sheet.h"
#include "kit_fixture.h"
#include "support/accessible_names.h"
#include "support/tab_order.h"
#include "store/api.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tillora::test {

namespace {

// A form with an amount field; the field stays reachable for the test.
struct Form {
    QWidget* body = new QWidget();
    DeskField* amount = field("Amount", {.number = true});
    DeskField* note = field("Note", {.lines = 3});
    Form() {
        auto* layout = new QVBoxLayout(body);
        layout->addWidget(amount);
        layout->addWidget(note);
    }
};

} // namespace

TEST_F(KitTest, dialog_saves_and_completes_with_the_save_steps_value) {
    Form form;
    int saves = 0;
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(dialog.saveButton()->text(), "Record");
        EXPECT_EQ(dialog.windowTitle(), "Add expense");
        type(form.amount->lineEdit(), "250.5");
        dialog.saveButton()->click();
    });
    const auto result = deskDialog(
        window.get(), form.body,
        [&] {
            ++saves;
            return form.amount->number() * 2;
        },
        {.title = "Add expense", .saveLabel = "Record"});
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(*result, 501);
    EXPECT_EQ(saves, 1);
}

TEST_F(KitTest, dialog_refusals_show_in_red_and_keep_the_dialog_open_with_the_typing) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        QString shown;
    };
    const Case cases[] = {
        {"format error", [] { throw FormatError("Enter the amount."); }, "Enter the amount."},
        {"refused request", [] { throw ApiException("The name is taken."); }, "The name is taken."},
        {"unexpected", [] { throw std::runtime_error("disk I/O error"); }, "Could not save: disk I/O error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        int tries = 0;
        answerNext([&](QDialog& d) {
            auto& dialog = formOf(d);
            type(form.amount->lineEdit(), "12");
            form.note->setText("paid in cash");
            dialog.saveButton()->click();
            EXPECT_TRUE(dialog.isVisible() || dialog.result() != QDialog::Accepted) << "still open";
            DeskToast* shown = DeskToast::current(&dialog);
            ASSERT_TRUE(shown);
            EXPECT_TRUE(shown->isError());
            EXPECT_EQ(shown->message(), c.shown);
            EXPECT_EQ(form.amount->text(), "12");
            EXPECT_EQ(form.note->text(), "paid in cash");
            EXPECT_EQ(dialog.saveButton()->text(), "Save") << "back to idle";
            EXPECT_TRUE(dialog.saveButton()->isEnabled());
            EXPECT_TRUE(dialog.cancelButton()->isEnabled());
            dialog.saveButton()->click(); // the second try succeeds
        });
        const auto result = deskDialog(window.get(), form.body, [&] {
            if (++tries == 1) c.fail();
            return form.amount->text();
        });
        EXPECT_EQ(result, std::optional<QString>("12"));
        EXPECT_EQ(tries, 2);
    }
}

TEST_F(KitTest, dialog_ctrl_enter_saves_once_from_any_field) {
    Form form;
    int saves = 0;
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        QWidget* note = form.note->editor();
        EXPECT_TRUE(press(note, Qt::Key_Return, Qt::ControlModifier));
        EXPECT_TRUE(press(note, Qt::Key_Return, Qt::ControlModifier)) << "taken, and nothing more happens";
        EXPECT_TRUE(press(form.amount->lineEdit(), Qt::Key_Enter, Qt::ControlModifier));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    const bool saved = deskDialog(window.get(), form.body, [&] { ++saves; });
    EXPECT_TRUE(saved);
    EXPECT_EQ(saves, 1);
}

TEST_F(KitTest, dialog_while_saving_shows_saving_and_cannot_be_left_or_saved_again) {
    Form form;
    int saves = 0;
    DeskFormDialog* seen = nullptr;
    answerNext([&](QDialog& d) {
        seen = &formOf(d);
        seen->saveButton()->click();
    });
    const auto result = deskDialog(window.get(), form.body, [&] {
        ++saves;
        // What a person could do while the save runs (a nested event loop
        // delivers it): a second Ctrl+Enter, Cancel, Escape, closing.
        EXPECT_TRUE(seen->saving());
        EXPECT_EQ(seen->saveButton()->text(), QString::fromUtf8("Saving\u2026"));
        EXPECT_FALSE(seen->saveButton()->isEnabled());
        EXPECT_FALSE(seen->cancelButton()->isEnabled());
        press(form.amount->lineEdit(), Qt::Key_Return, Qt::ControlModifier);
        seen->saveButton()->click();
        seen->reject();
        press(seen, Qt::Key_Escape);
        EXPECT_FALSE(seen->close());
        return 7;
    });
    EXPECT_EQ(result, std::optional<int>(7)) << "the save ran to its end and the dialog closed with its value";
    EXPECT_EQ(saves, 1);
}

TEST_F(KitTest, dialog_closed_without_saving_gives_none) {
    for (const char* how : {"cancel", "escape"}) {
        SCOPED_TRACE(how);
        Form form;
        bool ran = false;
        answerNext([&](QDialog& d) {
            auto& dialog = formOf(d);
            if (std::string(how) == "cancel")
                dialog.cancelButton()->click();
            else
                press(&dialog, Qt::Key_Escape);
        });
        const auto result = deskDialog(window.get(), form.body, [&] {
            ran = true;
            return 1;
        });
        EXPECT_FALSE(result);
        EXPECT_FALSE(ran);
    }
}

TEST_F(KitTest, dialog_layout_extra_actions_and_plain_title) {
    Form form;
    auto* extra = new QPushButton("Print");
    answerNext([&](QDialog& d) {
        auto& dialog = formOf(d);
        EXPECT_EQ(extra->parentWidget(), &dialog);
        EXPECT_EQ(dialog.body()->width(), 480);
        auto* title = dialog.findChild<QLabel*>();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
        EXPECT_EQ(buttons.size(), 3);
        dialog.cancelButton()->click();
    });
    deskDialog(window.get(), form.body, [] { return 0; }, {.title = "<i>Edit</i>", .width = 480, .extraActions = {extra}});
}

// Enter takes a question's confirm button, but never a red (destructive)
// one: there it answers Cancel, whether pressed as the question opens or on
// the button that has the keyboard.
TEST_F(KitTest, confirm_is_true_only_for_the_confirm_button) {
    const auto enter = [](bool shown) {
        return [shown](QDialog& d) {
            if (shown) {
                d.show();
                QApplication::processEvents();
            }
            press(shown && d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
        };
    };
    struct Case {
        const char* name;
        std::function<void(QDialog&)> answer;
        bool danger;
        bool expected;
    };
    const Case cases[] = {
        {"confirm", [](QDialog& d) { d.findChild<QPushButton*>("confirm")->click(); }, false, true},
        {"red confirm", [](QDialog& d) { d.findChild<QPushButton*>("confirm")->click(); }, true, true},
        {"cancel", [](QDialog& d) { d.findChild<QPushButton*>("cancel")->click(); }, false, false},
        {"escape", [](QDialog& d) { press(&d, Qt::Key_Escape); }, false, false},
        {"left open", [](QDialog&) {}, false, false},
        {"enter", enter(false), false, true},
        {"enter on the focused button", enter(true), false, true},
        {"enter on a red question", enter(false), true, false},
        {"enter on a red question's focused button", enter(true), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerNext(c.answer);
        EXPECT_EQ(deskConfirm(window.get(), "Delete sale", "Delete S-00012?", "Delete", c.danger), c.expected);
    }
    // A red button marked as the default by hand is refused all the same.
    QDialog marked;
    auto* red = new QPushButton("Delete", &marked);
    red->setProperty("kind", "danger");
    deskSetDefaultAction(red);
    EXPECT_EQ(deskDefaultAction(marked), nullptr);
    answerNext([](QDialog& d) {
        EXPECT_EQ(d.findChild<QPushButton*>("confirm")->property("kind").toString(), "danger");
        EXPECT_EQ(d.findChild<QPushButton*>("confirm")->text(), "Delete");
        auto labels = d.findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(labels[1]->text(), "<b>S-1</b>");
        EXPECT_EQ(labels[1]->textFormat(), Qt::PlainText);
        EXPECT_EQ(labels[1]->width(), 440);
    });
    deskConfirm(window.get(), "Delete sale", "<b>S-1</b>", "Delete", true);
}

// A sheet answers Enter and Esc from its construction: Enter presses the
// action set as its default, never a red button however it was made a
// default (marked, a default push button, or the only button there is); a
// red button offered as the default is refused; Esc rejects.
TEST_F(KitTest, a_sheet_takes_its_default_with_enter_never_a_red_button_and_cancels_with_esc) {
    struct Case {
        const char* name;
        bool withKeep;  // a filled "Keep" set as the default action
        bool redOffered; // the red button offered through setDefaultAction
        int key;
        int keeps, deletes;
        QDialog::DialogCode result;
    };
    const Case cases[] = {
        {"Enter takes the default", true, false, Qt::Key_Return, 1, 0, QDialog::Accepted},
        {"Enter with a red default push button", false, false, Qt::Key_Return, 0, 0, QDialog::Rejected},
        {"Enter with the red button offered", false, true, Qt::Key_Return, 0, 0, QDialog::Rejected},
        {"Enter on the keypad", true, true, Qt::Key_Enter, 1, 0, QDialog::Accepted},
        {"Esc", true, false, Qt::Key_Escape, 0, 0, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeskSheet sheet(window.get());
        auto* layout = new QVBoxLayout(&sheet);
        layout->addWidget(new QLineEdit(&sheet));
        int keeps = 0, deletes = 0;
        auto* remove = new QPushButton("Delete", &sheet);
        remove->setProperty("kind", "danger");
        remove->setDefault(true);
        layout->addWidget(remove);
        QObject::connect(remove, &QPushButton::clicked, &sheet, [&] {
            ++deletes;
            sheet.accept();
        });
        if (c.redOffered) sheet.setDefaultAction(remove);
        if (c.withKeep) {
            auto* keep = new QPushButton("Keep", &sheet);
            keep->setProperty("kind", "filled");
            layout->addWidget(keep);
            QObject::connect(keep, &QPushButton::clicked, &sheet, [&] {
                ++keeps;
                sheet.accept();
            });
            sheet.setDefaultAction(keep);
        }
        sheet.setResult(QDialog::Rejected);
        sheet.show();
        QApplication::processEvents();
        press(sheet.findChild<QLineEdit*>(), c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(keeps, c.keeps);
        EXPECT_EQ(deletes, c.deletes);
        EXPECT_EQ(sheet.result(), c.result);
    }
}

// The kit's own dialogs read from the keyboard as they read on screen: the
// form's fields then Cancel and Save; the question's Cancel then its confirm
// button; the number prompt's field then its buttons; the phone-screen
// question's buttons.
TEST_F(KitTest, kit_dialogs_tab_order_follows_the_eye) {
    answerNext([](QDialog& d) {
        EXPECT_TRUE(shownTabOrderFollowsTheEye(&d, d.findChild<DeskField*>("first")->lineEdit(), 5));
        d.reject();
    });
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    DeskField* first = field("Name", {.autofocus = true});
    first->setObjectName("first");
    column->addWidget(first);
    column->addWidget(fieldRow({field("Price"), field("Cost")}));
    deskDialog(window.get(), body, [] {});

    answerNext([](QDialog& d) {
        EXPECT_TRUE(shownTabOrderFollowsTheEye(&d, nullptr, 2));
        d.reject();
    });
    deskConfirm(window.get(), "Delete sale", "Delete S-00012?", "Delete");

    answerNext([](QDialog& d) {
        EXPECT_TRUE(shownTabOrderFollowsTheEye(&d, d.findChild<QLineEdit*>(), 3));
        d.reject();
    });
    tlAskNumber(window.get(), "Doses per day", "For example 3", 2);

    answerNext([](QDialog& d) {
        EXPECT_TRUE(shownTabOrderFollowsTheEye(&d, nullptr, 2));
        d.reject();
    });
    tlConfirm(window.get(), "Remove refill", "Remove this refill reminder?", "Remove");
}

// A question, a form and a toast over a Swahili window read in Swahili: the
// kit looks each text up where it shows it, so no screen can forget to. Over
// an English window every text stays exactly as given, and a text the table
// does not know (a name, a Swahili text) shows as it is in both.
// Every field a form is built from carries its caption as its name in the
// accessibility tree, so a screen reader (or a test) finds it by the words
// above it: a text, a money amount and a date (and a pick list carries it as
// its name), in both languages.
TEST_F(KitTest, form_fields_are_found_by_their_captions_through_the_accessibility_tree) {
    struct Case {
        const char* language;
        const char* note;
        const char* amount;
        const char* category;
        const char* date;
    };
    const Case cases[] = {
        {"en", "Note", "Amount", "Category", "Expiry date"},
        {"sw", "Maelezo", "Kiasi", "Kundi", "Tarehe ya kuisha muda"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        state().setLocale(QString::fromLatin1(c.language));
        auto* body = new QWidget();
        auto* layout = new QVBoxLayout(body);
        DeskField* note = field("Note");
        DeskField* amount = field("Amount", {.number = true});
        auto* box = new QComboBox();
        box->addItems({"Rent", "Power"});
        auto* date = new DeskDateField("Expiry date");
        layout->addWidget(note);
        layout->addWidget(amount);
        layout->addWidget(labelledField("Category", box));
        layout->addWidget(date);
        answerNext([&](QDialog& d) {
            const std::string names = accessibleFieldNames(&d).join(" | ").toStdString();
            EXPECT_EQ(accessibleField(&d, QString::fromUtf8(c.note)), note->lineEdit()) << names;
            EXPECT_EQ(accessibleField(&d, QString::fromUtf8(c.amount)), amount->lineEdit()) << names;
            // Qt's tree on Linux names a pick list by its value (the caption
            // reaches a reader there as a relation): its own name is the caption.
            EXPECT_EQ(box->accessibleName(), QString::fromUtf8(c.category));
            EXPECT_EQ(accessibleField(&d, QString::fromUtf8(c.date)), date->lineEdit()) << names;
        });
        deskDialog(window.get(), body, [] {});
    }
    state().setLocale("en");
}

TEST_F(KitTest, questions_forms_and_toasts_read_in_the_language_of_their_window) {
    struct Case {
        QLocale locale;
        const char* title;
        const char* message;
        const char* confirm;
        const char* cancel;
        const char* formTitle;
        const char* save;
        const char* saving;
        const char* failed;
        const char* toast;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::Kenya), "Clear this sale?", "All items will be removed.", "Clear", "Cancel",
         "Change password", "Record payment", "Saving\u2026", "Could not save: disk full", "Payment recorded."},
        {QLocale(QLocale::Swahili, QLocale::Kenya), "Futa mauzo haya?", "Bidhaa zote zitaondolewa.", "Futa", "Ghairi",
         "Badilisha nenosiri", "Rekodi malipo", "Inahifadhi\u2026", "Imeshindikana kuhifadhi: disk full",
         "Malipo yamerekodiwa."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        window->setLocale(c.locale);

        answerNext([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
            const auto labels = d.findChildren<QLabel*>();
            ASSERT_EQ(labels.size(), 2);
            EXPECT_EQ(labels[1]->text(), QString::fromUtf8(c.message));
            EXPECT_EQ(d.findChild<QPushButton*>("confirm")->text(), QString::fromUtf8(c.confirm));
            EXPECT_EQ(d.findChild<QPushButton*>("cancel")->text(), QString::fromUtf8(c.cancel));
        });
        deskConfirm(window.get(), "Clear this sale?", "All items will be removed.", "Clear", true);

        Form form;
        DeskFormDialog* seen = nullptr;
        answerNext([&](QDialog& d) {
            seen = &formOf(d);
            EXPECT_EQ(seen->windowTitle(), QString::fromUtf8(c.formTitle));
            EXPECT_EQ(seen->saveButton()->text(), QString::fromUtf8(c.save));
            EXPECT_EQ(seen->cancelButton()->text(), QString::fromUtf8(c.cancel));
            seen->saveButton()->click();
            const DeskToast* failed = DeskToast::current(seen);
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->message(), QString::fromUtf8(c.failed));
            EXPECT_EQ(seen->saveButton()->text(), QString::fromUtf8(c.save)) << "back to its label after the failure";
        });
        deskDialog(
            window.get(), form.body,
            [&] {
                EXPECT_EQ(seen->saveButton()->text(), QString::fromUtf8(c.saving));
                throw std::runtime_error("disk full");
            },
            {.title = "Change password", .saveLabel = "Record payment"});

        tlToast(window.get(), "Payment recorded.");
        ASSERT_TRUE(DeskToast::current(window.get()));
        EXPECT_EQ(DeskToast::current(window.get())->message(), QString::fromUtf8(c.toast));
        for (const char* plain : {"Wanjiku Kamau", "Malipo yamerekodiwa.", "Payment recorded"}) {
            deskToast(plain, DeskToastAction{"Show in folder", [] {}});
            ASSERT_TRUE(DeskToast::current(window.get()));
            EXPECT_EQ(DeskToast::current(window.get())->message(), QString::fromUtf8(plain));
        }
        EXPECT_EQ(DeskToast::current(window.get())->actionLabel(),
                  c.locale.language() == QLocale::Swahili ? "Onyesha kwenye folda" : "Show in folder");
        DeskToast::current(window.get())->dismiss();
    }
}

} // namespace tillora::test

namespace tillora::test {

// Every kind of dialog the kit builds answers the keyboard alike: Enter in a
// one-line field takes the default action (Ctrl+Enter in a multi-line one,
// where Enter is a new line), Enter on a focused button presses that button,
// Esc cancels, and the first field has the focus once it shows.
TEST_F(KitTest, every_kit_dialog_takes_enter_as_its_default_action_and_esc_as_cancel) {
    struct Case {
        const char* what;
        std::function<bool()> open;  // runs the dialog; whether it was saved or confirmed
        std::function<void(QDialog&)> keys;
        bool expected;
    };
    const auto enterInFirstField = [](QDialog& d) {
        d.show();
        QApplication::processEvents();
        QWidget* first = d.focusWidget();
        ASSERT_TRUE(first);
        EXPECT_TRUE(qobject_cast<QLineEdit*>(first)) << "a field has the focus, not a button";
        press(first, Qt::Key_Return);
    };
    const auto esc = [](QDialog& d) { press(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape); };
    const auto form = [this] {
        Form f;
        return deskDialog(window.get(), f.body, [] {});
    };
    const auto confirm = [this] { return deskConfirm(window.get(), "Sign out?", "Open sales tabs will be closed.", "Sign out"); };
    const auto number = [this] { return tlAskNumber(window.get(), "Doses per day", "For example 3", 2).has_value(); };
    const auto question = [this] { return tlConfirm(window.get(), "Remove refill", "Remove this refill reminder?", "Remove"); };
    const auto period = [] {
        bool changed = false;
        DateRangeButton button(DateRange::preset("Today"), [&](const DateRange&) { changed = true; });
        button.choose(QString::fromUtf8("Custom range\u2026"));
        return changed;
    };
    const Case cases[] = {
        {"form: Enter in its first field saves", form, enterInFirstField, true},
        {"form: Enter in a multi-line field is a new line", form,
         [](QDialog& d) {
             auto* note = d.findChildren<DeskField*>().at(1)->editor();
             note->setFocus();
             press(note, Qt::Key_Return);
         },
         false},
        {"form: Enter on Cancel cancels", form,
         [](QDialog& d) {
             auto& f = formOf(d);
             f.cancelButton()->setFocus();
             press(f.cancelButton(), Qt::Key_Return);
             EXPECT_EQ(d.result(), QDialog::Rejected);
         },
         false},
        {"form: Esc cancels", form, esc, false},
        {"question: Enter confirms", confirm,
         [](QDialog& d) {
             d.show();
             QApplication::processEvents();
             press(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return);
         },
         true},
        {"question: Esc cancels", confirm, esc, false},
        {"number: Enter saves", number, enterInFirstField, true},
        {"number: Esc cancels", number, esc, false},
        {"phone question: Enter confirms", question, [](QDialog& d) { press(&d, Qt::Key_Return); }, true},
        {"phone question: Esc cancels", question, esc, false},
        {"range calendar: Enter on the calendar picks its day, Enter beside it saves", period,
         [](QDialog& d) {
             d.show();
             QApplication::processEvents();
             auto& picker = dynamic_cast<RangeCalendar&>(d);
             picker.calendar()->setSelectedDate(QDate(2026, 3, 2));
             press(picker.calendar()->findChild<QAbstractItemView*>(), Qt::Key_Return);
             EXPECT_EQ(picker.from(), QDate(2026, 3, 2));
             EXPECT_NE(d.result(), QDialog::Accepted) << "a picked day does not close the calendar";
             press(&d, Qt::Key_Return);
         },
         true},
        {"range calendar: Esc cancels", period, esc, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each is a sheet, so its keys hold however it is shown.
        answerNext([&c](QDialog& d) {
            EXPECT_TRUE(qobject_cast<DeskSheet*>(&d)) << "built as a sheet";
            c.keys(d);
        });
        EXPECT_EQ(c.open(), c.expected);
    }
}

// A form saves once per Enter: a field's own Enter and the dialog's are one
// press, and a save refused keeps the dialog open for the next Enter.
TEST_F(KitTest, enter_saves_a_form_once_and_a_refusal_waits_for_the_next) {
    Form form;
    int tries = 0;
    answerNext([&](QDialog& d) {
        type(form.amount->lineEdit(), "12");
        form.amount->lineEdit()->setFocus();
        press(form.amount->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(tries, 1);
        EXPECT_NE(d.result(), QDialog::Accepted);
        press(form.amount->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(tries, 2);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(deskDialog(window.get(), form.body, [&] {
        if (++tries == 1) throw FormatError("Enter the amount.");
    }));
}

// A date field takes a day typed either way, and its calendar is worked by
// the keyboard: Alt+Down opens it on the field's day, the arrows move, Enter
// chooses, Esc leaves the field as it was.
TEST_F(KitTest, a_date_field_is_typed_or_picked_by_keyboard) {
    struct Typed {
        const char* typed;
        const char* read;
        bool day;
    };
    const Typed typedCases[] = {
        {"05/08/2027", "2027-08-05", true}, {"5/8/2027", "2027-08-05", true}, {"2027-08-05", "2027-08-05", true},
        {" 2027-8-5 ", "2027-08-05", true}, {"31/02/2027", "31/02/2027", false}, {"next year", "next year", false},
        {"08/05", "08/05", false},          {"", "", true},
    };
    DeskDateField date(QStringLiteral("Expiry date"), window.get());
    EXPECT_FALSE(date.lineEdit()->isReadOnly());
    for (const Typed& t : typedCases) {
        SCOPED_TRACE(t.typed);
        date.lineEdit()->clear();
        type(date.lineEdit(), QString::fromLatin1(t.typed));
        EXPECT_EQ(date.text(), QString::fromLatin1(t.read));
        EXPECT_EQ(date.holdsDay(), t.day);
    }
    EXPECT_FALSE(date.holdsDay(false)) << "empty is no day where one is needed";

    date.setText(QStringLiteral("05/08/2027"));
    answerNext([](QDialog& d) {
        auto* cal = d.findChild<QCalendarWidget*>();
        ASSERT_TRUE(cal);
        EXPECT_EQ(cal->selectedDate(), QDate(2027, 8, 5)) << "opens on the field's day";
        QWidget* keys = cal->findChild<QAbstractItemView*>();
        ASSERT_TRUE(keys);
        press(keys, Qt::Key_Down);  // a week on
        press(keys, Qt::Key_Right); // and a day
        EXPECT_EQ(cal->selectedDate(), QDate(2027, 8, 13));
        press(keys, Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    press(date.lineEdit(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(date.text(), "2027-08-13");

    answerNext([](QDialog& d) {
        auto* keys = d.findChild<QCalendarWidget*>()->findChild<QAbstractItemView*>();
        press(keys, Qt::Key_Right);
        press(keys, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    });
    press(date.lineEdit(), Qt::Key_F4);
    EXPECT_EQ(date.text(), "2027-08-13");
}

} // namespace tillora::test
