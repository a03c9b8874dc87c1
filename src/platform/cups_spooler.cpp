/*
 * Sends raw bytes to a CUPS printer as one job with one document. The order is open(),
 * startDocument(), write(), endDocument(), close(); writing fails unless a document was started.
 */
#include "platform/cups_spooler.h"

namespace tillora {

CupsSpooler::~CupsSpooler() { close(); }

bool CupsSpooler::open(const std::string& printer) {
    close();
    destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    return destination != nullptr;
}

bool CupsSpooler::startDocument(const std::string& name) {
    if (!destination) return false;
    job = cupsCreateJob(CUPS_HTTP_DEFAULT, destination->name, name.c_str(), 0, nullptr);
    if (job == 0) return false;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, destination->name, job, name.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The job already exists at this point, so it is cancelled rather than left without a
        // document.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, destination->name, job, 0);
        job = 0;
        return false;
    }
    documentOpen = true;
    return true;
}

bool CupsSpooler::write(std::string_view bytes) {
    return documentOpen && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
}

void CupsSpooler::endDocument() {
    if (!documentOpen) return;
    documentOpen = false;
    cupsFinishDocument(CUPS_HTTP_DEFAULT, destination->name);
}

void CupsSpooler::close() {
    // Must come first: finishing the document still reads destination->name, which the next line
    // frees.
    endDocument();
    if (destination) cupsFreeDests(1, destination);
    destination = nullptr;
    job = 0;
}

} // namespace tillora
