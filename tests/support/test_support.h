#pragma once

#include "store/db.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tillora::test {

// Every test that touches files gets its own data folder: the application
// folders and the preferences point into a fresh temporary folder, the clock is
// fixed, and the database, the store and the preferences start anew.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return dir->path(); }
    // The application support folder (the data folder of the database).
    QString supportDir() const;
    // Sets the clock to a local date and time "yyyy-MM-dd HH:mm:ss".
    static void setNow(const QString& localTime);

    // SQLite's own verdict on the open database: "ok" when whole.
    static std::string integrity(Db& db);

private:
    std::unique_ptr<QTemporaryDir> dir;
};

// The fixed time tests start at.
inline constexpr const char* kTestNow = "2026-03-10 09:30:00";

} // namespace tillora::test
