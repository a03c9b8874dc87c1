#pragma once

// The price lists the store's import tests send: workbooks written row by
// row with libxlsxwriter, the upload, and a business with its owner.
#include "store/api.h"
#include "store/api_config.h"
#include "store/offline_api.h"
#include "store/offline_db.h"
#include "store/price_list_reading.h"
#include "store/xlsx_reader.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace tillora {
namespace {

using test::DataFolderTest;
using test::sendForm;

const std::vector<const char*> kHeadings = {
    "Product Name",   "Category",    "Unit",      "Medicine Type", "Manufacturer",
    "Box Size",       "Stock Qty",   "Product Code", "Purchase Price", "Sale Price",
    "Dealer Price",   "Wholesale Price", "Tax Name", "Tax Percent",   "Tax Type",
    "Alert Qty",      "Expire Date (YYYY-MM-DD)", "Mfg Date", "Batch No"};

// Column positions of the price list.
enum { kName, kCategory, kUnit, kType, kMaker, kBox, kStock, kCode, kCost, kSale, kDealer, kWholesale, kTaxName,
       kRate, kTaxType, kAlert, kExpiry, kMfg, kBatch };

// One row of a price list: cells by position; a string is a text cell, a number
// a number cell, {"date": "yyyy-mm-dd"} a date cell, null an empty cell.
using Row = std::map<int, Json>;

Json dateCell(const char* day) { return Json{{"date", day}}; }

// A price list as libxlsxwriter writes it: the heading row, then the rows;
// `farRow` (from 0) puts one more named row that far down the sheet.
QByteArray priceList(const std::vector<Row>& rows, int farRow = -1) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("prices.xlsx")).toStdString();
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Price list");
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    for (size_t c = 0; c < kHeadings.size(); ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), kHeadings[c], nullptr);
    auto write = [&](lxw_row_t r, const Row& row) {
        for (const auto& [c, v] : row) {
            const auto col = static_cast<lxw_col_t>(c);
            if (v.is_string()) {
                worksheet_write_string(ws, r, col, v.get<std::string>().c_str(), nullptr);
            } else if (v.is_number()) {
                worksheet_write_number(ws, r, col, v.get<double>(), nullptr);
            } else if (v.is_object()) {
                const QDate d = QDate::fromString(QString::fromStdString(v["date"]), QStringLiteral("yyyy-MM-dd"));
                lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, r, col, &when, day);
            }
        }
    };
    lxw_row_t r = 1;
    for (const Row& row : rows) write(r++, row);
    if (farRow > 0) write(static_cast<lxw_row_t>(farRow), Row{{kName, "Far away"}});
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

Json upload(const QByteArray& file, const std::string& field = "file") {
    std::vector<FilePart> files;
    if (!file.isNull()) files.push_back({field, "prices.xlsx", file});
    return sendForm("bulk-uploads", {{"note", "ignored"}}, files);
}

std::string outcome(int added, int updated) {
    return "Bulk upload successful: " + std::to_string(added) + " added, " + std::to_string(updated) + " updated.";
}

class BulkUploadTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        db = &OfflineDb::open();
        owner = test::ownerWithBusiness(*db);
        business = asInt(db->scalar("SELECT business_id FROM users WHERE id=?", {owner.id}));
    }

    int64_t count(const std::string& sql, const Args& args = {}) { return asInt(db->scalar(sql, args)); }
    Json product(const std::string& name) {
        return db->queryOne("SELECT * FROM products WHERE productName=?", {name}).value_or(Json());
    }
    Json batches(const Json& productId) {
        return Json(db->query("SELECT batch_no, productStock, purchase_without_tax, purchase_with_tax, profit_percent, "
                              "sales_price, wholesale_price, dealer_price, expire_date, mfg_date FROM stocks "
                              "WHERE product_id=? ORDER BY id",
                              {productId}));
    }
    // The state an import may change, to tell that a refused one changed nothing.
    std::string snapshot() {
        std::string out;
        for (const char* t : {"products", "stocks", "categories", "units", "taxes", "stock_adjustments", "stock_imports", "audit_log"})
            out += std::string(t) + "=" + std::to_string(count(std::string("SELECT COUNT(*) FROM ") + t)) + " ";
        return out + asText(db->scalar("SELECT GROUP_CONCAT(productStock) FROM stocks"));
    }

    Db* db = nullptr;
    test::TestUser owner;
    int64_t business = 0;
};

} // namespace
} // namespace tillora
