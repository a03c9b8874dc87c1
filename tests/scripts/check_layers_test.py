#!/usr/bin/env python3
"""scripts/check_layers.sh refuses the old ways on a planted tree: a right
named by its stored text, a literal stored-date pattern outside the
stored-date formatter, an include that reaches up a layer, a dialog built
outside the kit; and it lets the same words pass where they are no right (a
JSON field, a comment) and the one dialog exception listed."""

import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check_layers.sh")

# (file, its text, refused)
CASES = [
    ("src/admin/staff_data.cpp", 'QStringList keys = {QStringLiteral("view_profit")};\n', True),
    ("src/till/pos.cpp", 'if (DeskPerms::instance().can(QStringLiteral("export"))) go();\n', True),
    ("src/office/pin.cpp", 'if (a.get<std::string>() == "approve") return true;\n', True),
    ("src/stock/screen.cpp", 'DeskPerms::check(this, QStringLiteral("adjust_stock"));\n', True),
    ("src/desk/session/perms.h", '{DeskRight::viewProfit, "view_profit", "See profit"},\n', False),
    ("src/till/sale.cpp", 'body["discount"] = 5; // the right "view_profit" is asked first\n', False),
    ("src/stock/take.h", '// asks for the "adjust_stock" right\n', False),
    ("src/till/held.cpp", 'const QString at = now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));\n', True),
    ("src/office/day.cpp", 'QDate d = QDate::fromString(t, "yyyy-MM-dd");\n', True),
    ("src/store/formats.cpp", 'const QString kDay = QStringLiteral("yyyy-MM-dd");\n', False),
    ("src/office/day.h", 'QString day; // "yyyy-MM-dd"\n', False),
    ("src/store/db.cpp", '#include "desk/state.h"\n', True),
    ("src/till/pos.cpp", '#include "desk/state.h"\n', False),
    # Dialogs are the kit's: made or derived from QDialog, or a stock Qt
    # dialog, outside src/desk/kit is refused, except where listed.
    ("src/till/pos_held.cpp", "    QDialog dialog(this);\n", True),
    ("src/till/pos_held.cpp", "    QPointer<QDialog> d = new QDialog(this);\n", True),
    ("src/stock/notes.cpp", "    auto d = std::make_unique<QDialog>(this);\n", True),
    ("src/office/picker.h", "class DayPicker : public QDialog {\n", True),
    ("src/office/picker.cpp", "DayPicker::DayPicker(QWidget* parent) : QDialog(parent) {}\n", True),
    ("src/admin/backup.cpp", "    QMessageBox::warning(this, title, text);\n", True),
    ("src/purchasing/entry.cpp", "#include <QInputDialog>\n", True),
    ("src/desk/kit/sheet.h", "class DeskSheet : public QDialog {\n", False),
    ("src/app/window.cpp", "    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);\n", False),
    ("src/till/pos.cpp", "    if (DeskModal::exec(sheet) != QDialog::Accepted) return;\n", False),
    ("src/till/pos.cpp", "void answer(QDialog& dialog); // never a QDialog dialog(this) of its own\n", False),
    ("src/office/picker.h", "class DayPicker : public DeskSheet {\n", False),
]


def run_on(files):
    with tempfile.TemporaryDirectory() as tree:
        for path, text in files:
            full = os.path.join(tree, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run(["bash", SCRIPT, tree], capture_output=True, text=True)
        return done.returncode, done.stderr


def main():
    failures = []
    for path, text, refused in CASES:
        code, err = run_on([(path, text)])
        if refused and (code == 0 or path not in err):
            failures.append(f"{path}: not refused: {text.strip()}")
        if not refused and code != 0:
            failures.append(f"{path}: refused: {text.strip()}\n{err}")
    code, err = run_on([])
    if code != 0:
        failures.append(f"an empty tree is refused:\n{err}")
    code, err = run_on([("src/desk/formats.cpp", "QString a;\n")])
    if code != 0:
        failures.append(f"a clean tree is refused:\n{err}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
