// Feeds the store's router requests made of arbitrary bytes: the method, the
// address, the content type and the body all come from the input. Every input
// must be answered without a crash or a sanitizer report.
//
// Input: one byte choosing the method, the address up to a line feed, one byte
// choosing how the body is sent, then the body.
#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "store/api_config.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/passwords.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace tillora;

namespace {

const char* const kToken = "fuzz-token";
// A fresh pharmacy every so many inputs: one file that grows with every
// accepted write would slow each run down until the fuzzer barely moves.
constexpr int kInputsPerDatabase = 500;

void makePharmacy(Db& db) {
    db.run("INSERT INTO businesses (companyName) VALUES ('Fuzz Chemist')");
    db.run("INSERT INTO users (business_id, email, name, password) VALUES (1, 'o@fuzz.ke', 'Owner', ?)",
           {hashPassword("secret1").toStdString()});
    db.run("INSERT INTO parties (business_id, name, phone) VALUES (1, 'Wanjiru', '0712345678')");
    db.run("INSERT INTO products (business_id, productName) VALUES (1, 'Paracetamol')");
    db.run("INSERT INTO stocks (business_id, product_id, batch_no, productStock) VALUES (1, 1, 'A', 1000)");
    db.run("INSERT INTO payment_types (business_id, name) VALUES (1, 'Cash')");
}

Db& pharmacy() {
    static int argc = 1;
    static char name[] = "request_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    static std::unique_ptr<QTemporaryDir> dir;
    static int inputs = 0;
    if (!dir || ++inputs >= kInputsPerDatabase) {
        inputs = 0;
        OfflineDb::close();
        OfflineApi::reset();
        dir = std::make_unique<QTemporaryDir>();
        AppFolders::setRoot(dir->path());
        makePharmacy(OfflineDb::open());
    }
    Db& db = OfflineDb::open();
    // A sign-out among the inputs must not leave the rest unauthenticated.
    db.run("INSERT OR IGNORE INTO api_tokens (token, user_id) VALUES (?, 1)", {tokenDigest(kToken)});
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pharmacy();
    if (size < 2) return 0;
    static const char* const methods[] = {"GET", "POST", "PUT", "DELETE", "PATCH", "post"};
    HttpRequest r;
    r.method = methods[data[0] % 6];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype nl = rest.indexOf('\n');
    const QByteArray path = nl < 0 ? rest : rest.left(nl);
    const QByteArray tail = nl < 0 ? QByteArray() : rest.mid(nl + 1);
    r.url = QUrl(QString::fromLatin1(kBaseUrl) + QString::fromUtf8(path));
    r.headers = {{"Authorization", std::string("Bearer ") + kToken}};
    const int mode = tail.isEmpty() ? 0 : static_cast<unsigned char>(tail[0]) % 4;
    const QByteArray body = tail.mid(1);
    if (mode == 1) r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    if (mode == 2) r.headers.emplace_back("Content-Type", "application/json; charset=latin1");
    if (mode == 3) {
        // Multipart: "name=value" lines are text fields, "@name=file" lines files.
        r.multipart = true;
        for (const QByteArray& line : body.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq < 0) continue;
            if (line.startsWith('@'))
                r.files.push_back({line.mid(1, eq - 1).toStdString(), "f.bin", line.mid(eq + 1)});
            else
                r.fields.emplace_back(line.left(eq).toStdString(), line.mid(eq + 1).toStdString());
        }
    } else {
        r.body = body;
    }
    OfflineApi::instance().dispatch(r);
    return 0;
}
