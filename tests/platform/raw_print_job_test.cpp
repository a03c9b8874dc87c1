/*
 * Checks how a raw print job drives the spooler, using a fake that notes each call by name. A good
 * job returns no value; a failed step returns the message for the user, and the noted calls show
 * which closing steps still ran. An exception passes through to the caller, but the printer is
 * closed first.
 */
#include "platform/raw_print_job.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tillora {
namespace {

// Records the spooler calls; each step can be made to fail.
class FakeSpooler : public RawSpooler {
public:
    // All steps succeed by default, so a test changes only the one it wants to fail.
    bool openOk = true, startOk = true, writeOk = true, throwOnWrite = false;
    std::vector<std::string> calls;
    std::string written;

    bool open(const std::string& printer) override {
        calls.push_back("open " + printer);
        return openOk;
    }
    bool startDocument(const std::string& name) override {
        calls.push_back("startDocument " + name);
        return startOk;
    }
    void startPage() override { calls.push_back("startPage"); }
    bool write(std::string_view bytes) override {
        calls.push_back("write");
        // Thrown after the call is noted but before the bytes are kept, so the list still shows
        // that the write was tried.
        if (throwOnWrite) throw std::runtime_error("spooler went away");
        // Makes a copy, because a string_view does not own its bytes and they may be gone when the
        // test looks.
        written = std::string(bytes);
        return writeOk;
    }
    void endPage() override { calls.push_back("endPage"); }
    void endDocument() override { calls.push_back("endDocument"); }
    void close() override { calls.push_back("close"); }
};

// Serves for the good job and for the failed write alike, since both go through every step.
const std::vector<std::string> kWholeJob = {"open EPSON TM-T20", "startDocument Cash drawer", "startPage", "write",
                                            "endPage", "endDocument", "close"};

TEST(RawPrintJob, a_job_goes_through_the_spooler_steps_in_order) {
    FakeSpooler spooler;
    EXPECT_EQ(runRawJob(&spooler, "EPSON TM-T20", "Cash drawer", kDrawerPulseBytes), std::nullopt);
    EXPECT_EQ(spooler.calls, kWholeJob);
    // The length is given because the third byte is zero and would otherwise end the string after
    // two.
    EXPECT_EQ(spooler.written, std::string("\x1B\x70\x00\x19\xFA", 5)); // ESC p 0 25 250
}

TEST(RawPrintJob, each_failure_gives_its_message_and_closes_what_was_opened) {
    struct Case {
        const char* name;
        bool openOk, startOk, writeOk;
        std::string message;
        std::vector<std::string> calls;
    };
    // What was begun decides what is ended. A printer that did not open is not closed, a refused
    // document is closed without endDocument, and a failed write still ends the page and the
    // document.
    const std::vector<Case> cases = {
        {"open", false, true, true, "Windows could not open the printer \"EPSON TM-T20\".", {"open EPSON TM-T20"}},
        {"start", true, false, true, "The printer refused the job.",
         {"open EPSON TM-T20", "startDocument Cash drawer", "close"}},
        {"write", true, true, false, "Nothing was sent to the printer.", kWholeJob},
    };
    for (const Case& c : cases) {
        FakeSpooler spooler;
        spooler.openOk = c.openOk;
        spooler.startOk = c.startOk;
        spooler.writeOk = c.writeOk;
        EXPECT_EQ(runRawJob(&spooler, "EPSON TM-T20", "Cash drawer", kDrawerPulseBytes), c.message) << c.name;
        EXPECT_EQ(spooler.calls, c.calls) << c.name;
    }
}

TEST(RawPrintJob, no_printer_name_never_reaches_the_spooler) {
    FakeSpooler spooler;
    // An empty name is answered before open, so the call list stays empty and the message asks for
    // a printer.
    EXPECT_EQ(runRawJob(&spooler, "", "Cash drawer", kDrawerPulseBytes),
              "Choose the receipt printer the drawer is plugged into (Till Devices).");
    EXPECT_TRUE(spooler.calls.empty());
    // No spooler at all (its library is missing): the printer cannot be opened.
    EXPECT_EQ(runRawJob(nullptr, "Bar \"A\"", "Cash drawer", kDrawerPulseBytes),
              "Windows could not open the printer \"Bar \"A\"\".");
}

TEST(RawPrintJob, a_step_that_throws_still_closes_the_printer) {
    FakeSpooler spooler;
    spooler.throwOnWrite = true;
    EXPECT_THROW(runRawJob(&spooler, "P", "Cash drawer", kDrawerPulseBytes), std::runtime_error);
    // After the exception, endPage and endDocument are skipped and only close still runs.
    EXPECT_EQ(spooler.calls, (std::vector<std::string>{"open P", "startDocument Cash drawer", "startPage", "write",
                                                       "close"}));
}

} // namespace
} // namespace tillora
