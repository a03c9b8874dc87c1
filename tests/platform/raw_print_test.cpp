/*
 * Runs rawPrint against a recording spooler and then against the system's own. A factory set on
 * RawPrint makes the recording one, which writes its noted calls into the test's list, so the
 * order of a job's steps can be compared. The factory is withdrawn at the end of the first test,
 * because the second needs the real spooler.
 */
#include "platform/raw_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tillora {
namespace {

class Recording : public RawSpooler {
public:
    explicit Recording(std::vector<std::string>& log) : log(log) {}
    bool open(const std::string& printer) override { return note("open " + printer); }
    bool startDocument(const std::string& name) override { return note("startDocument " + name); }
    void startPage() override {}
    bool write(std::string_view bytes) override { return note("write " + std::to_string(bytes.size())); }
    void endPage() override {}
    void endDocument() override {}
    void close() override { note("close"); }

private:
    bool note(std::string call) {
        log.push_back(std::move(call));
        return true;
    }
    // A reference, because the spooler is given away as a unique_ptr while the list is read after
    // the job.
    std::vector<std::string>& log;
};

TEST(RawPrint, the_drawer_pulse_goes_to_the_named_printer) {
    std::vector<std::string> log;
    int made = 0;
    RawPrint::setSpoolerForTests([&] {
        ++made;
        return std::make_unique<Recording>(log);
    });
    EXPECT_EQ(rawPrint(QStringLiteral("Caisse Ü"), QStringLiteral("Cash drawer")), std::nullopt);
    // The name arrives as UTF-8, with Ü as the two bytes C3 9C. Page steps and endDocument are not
    // noted, so they are absent here.
    EXPECT_EQ(log, (std::vector<std::string>{"open Caisse \xC3\x9C", "startDocument Cash drawer", "write 5", "close"}));
    EXPECT_EQ(rawPrint(QString(), QStringLiteral("Cash drawer")),
              QStringLiteral("Choose the receipt printer the drawer is plugged into (Till Devices)."));
    EXPECT_EQ(made, 1); // no spooler is loaded for an empty name
    RawPrint::setSpoolerForTests({});
}

TEST(RawPrint, the_system_spooler_refuses_a_printer_it_does_not_know) {
    // CUPS here (with or without a scheduler running), the Windows spooler there.
    EXPECT_EQ(rawPrint(QStringLiteral("Tillora No Such Printer 7f3a"), QStringLiteral("Cash drawer")),
              QStringLiteral("Windows could not open the printer \"Tillora No Such Printer 7f3a\"."));
}

} // namespace
} // namespace tillora
