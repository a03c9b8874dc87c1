#pragma once

// Reading printed documents back: the pages' sizes from the PDF itself and
// its text through pdftotext (poppler-utils).
#include "desk/kit/print.h"
#include "support/waits.h"

#include <QByteArray>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace tillora::test {

// The print dialog, answered by printing to a PDF file: it counts the
// questions and keeps the document name the printer was handed.
class PdfPrintDialog final : public DeskPrintDialog {
public:
    PdfPrintDialog() = default;
    explicit PdfPrintDialog(QString file) : file(std::move(file)) {}
    bool ask(QWidget*, QPrinter& printer) override {
        ++asked;
        jobName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }
    QString file;
    QString jobName;
    int asked = 0;
};

// Width and height in points of every page, in order.
inline std::vector<std::pair<double, double>> pdfPageSizes(const QByteArray& pdf) {
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]"));
    std::vector<std::pair<double, double>> sizes;
    auto it = box.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        sizes.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return sizes;
}

inline bool havePdfToText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// The document's text as `pdftotext -layout` reads it; "" when it fails.
inline QString pdfText(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
    file.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), in, QStringLiteral("-")});
    if (!p.waitForFinished(kHungMs) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The "Title:" that pdfinfo reads from the document; "" when it fails.
inline QString pdfTitle(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("doc.pdf"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
    file.close();
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {in});
    if (!p.waitForFinished(kHungMs) || p.exitCode() != 0) return {};
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Title:"))) return line.mid(6).trimmed();
    return {};
}

} // namespace tillora::test
