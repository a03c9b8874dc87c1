/*
 * Checks the preferences store against a real file in a temporary folder. Prefs::reset() plays the
 * part of a program restart: the next instance() call has to read the file again, so values
 * checked after it come from the disk. A damaged file is set aside while the store starts afresh,
 * and PrefsDamage::take() hands out the path of the set-aside file once. Permissions are checked
 * on systems other than Windows.
 */
#include "platform/app_folders.h"
#include "platform/prefs.h"
#include "platform/prefs_damage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tillora {
namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is one shared object, so it is dropped before the root changes; otherwise it
        // could go on using the file of an earlier test.
        Prefs::reset();
        AppFolders::setRoot(dir.path());
    }
    void TearDown() override {
        Prefs::reset();
        AppFolders::setRoot({});
    }
    QTemporaryDir dir;
};

TEST_F(PrefsTest, folders_live_under_the_test_root) {
    EXPECT_TRUE(AppFolders::appSupport().startsWith(dir.path()));
    EXPECT_TRUE(AppFolders::documents().startsWith(dir.path()));
    EXPECT_TRUE(AppFolders::temporary().startsWith(dir.path()));
    EXPECT_NE(AppFolders::appSupport(), AppFolders::documents());
}

TEST_F(PrefsTest, values_survive_a_restart_of_the_store) {
    Prefs::instance().setString("token", "abc");
    Prefs::instance().setBool("desk_dark", false);
    Prefs::reset();
    EXPECT_EQ(Prefs::instance().getString("token"), "abc");
    // The fallback is the opposite of the stored value, so a lost entry would show up as true.
    EXPECT_FALSE(Prefs::instance().getBool("desk_dark", true));
    EXPECT_TRUE(Prefs::instance().filePath().startsWith(dir.path()));
    // The preferences stand beside the data folder, not in it: a restored data
    // folder never brings back another computer's token.
    EXPECT_FALSE(Prefs::instance().filePath().startsWith(AppFolders::appSupport() + "/"));
}

TEST_F(PrefsTest, a_damaged_file_is_moved_aside_and_reported_once_and_a_sound_one_is_not) {
    Prefs::instance().setString("desk_lang", "sw");
    Prefs::instance().setString("desk_backup_folder", "/media/usb");
    Prefs::instance().setString("note", "a value = with an equals sign\nand a second line");
    Prefs::reset();
    // This read makes the store load the file, so the check for damage below has something to
    // judge.
    EXPECT_FALSE(Prefs::instance().getString("desk_lang").isEmpty());
    EXPECT_FALSE(PrefsDamage::take()) << "a file the store wrote itself is sound";
    EXPECT_EQ(Prefs::instance().getString("note"), "a value = with an equals sign\nand a second line");
    const QString path = Prefs::instance().filePath();
    // Drops the loaded store before the file is overwritten, so that the next instance() call
    // meets the damaged bytes.
    Prefs::reset();

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"zeros of a cut-off write", QByteArray(512, '\0')},
        {"half a line", QByteArray("[General]\ndesk_lang=sw\ndesk_backup_fol")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the file, and so flushes its bytes, before the store reads
            // it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        EXPECT_EQ(Prefs::instance().getString("desk_lang", "en"), "en") << "starts afresh";
        // Holds the path of the set-aside file, which must have the damaged bytes unchanged, zeros
        // included.
        const auto aside = PrefsDamage::take();
        ASSERT_TRUE(aside);
        EXPECT_FALSE(PrefsDamage::take()) << "reported once";
        QFile kept(*aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes) << "kept as it was";
        // Writes a new file in place of the damaged one; after the reset it must load as sound,
        // with nothing more to report.
        Prefs::instance().setString("desk_lang", "en");
        Prefs::reset();
        EXPECT_FALSE(PrefsDamage::take());
        // Clears the set-aside file away, so that the next case starts without it.
        QFile::remove(*aside);
    }
}

TEST_F(PrefsTest, missing_keys_give_the_fallback_and_remove_forgets) {
    EXPECT_TRUE(Prefs::instance().getBool("desk_dark", true));
    EXPECT_EQ(Prefs::instance().getString("desk_lang", "en"), "en");
    Prefs::instance().setString("desk_lang", "sw");
    EXPECT_TRUE(Prefs::instance().contains("desk_lang"));
    Prefs::instance().remove("desk_lang");
    EXPECT_FALSE(Prefs::instance().contains("desk_lang"));
    EXPECT_EQ(Prefs::instance().getString("desk_lang", "en"), "en");
}

TEST_F(PrefsTest, lists_keep_empty_apart_from_missing_and_survive_odd_entries) {
    // No value means the key was never set, while an empty list means it was set to nothing; the
    // two must stay apart across a restart.
    EXPECT_FALSE(Prefs::instance().getList("desk_pins_7").has_value());
    Prefs::instance().setList("desk_pins_7", {});
    // The comma, the quotes and the empty entry would break a list that was simply joined with
    // separators.
    Prefs::instance().setList("desk_folded", {"Stock", "Money, \"old\"", ""});
    Prefs::reset();
    ASSERT_TRUE(Prefs::instance().getList("desk_pins_7").has_value());
    EXPECT_TRUE(Prefs::instance().getList("desk_pins_7")->isEmpty());
    EXPECT_EQ(*Prefs::instance().getList("desk_folded"), QStringList({"Stock", "Money, \"old\"", ""}));
    // A damaged value reads as an empty list, never as a crash.
    Prefs::instance().setString("desk_folded", "[not json");
    EXPECT_TRUE(Prefs::instance().getList("desk_folded")->isEmpty());
}

#ifndef _WIN32
TEST_F(PrefsTest, the_file_is_readable_by_its_owner_only) {
    // It holds the sign-in token: no other user of the computer may read it,
    // neither after the first write nor after a later one replaces the file.
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        // Keeps only the permission bits. A file that cannot be examined gives -1, which matches
        // no mode, so a missing file fails the check.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
    };
    Prefs::instance().setString("token", "abc");
    // Brings the value to the disk first, since the mode is read from the file itself.
    Prefs::instance().sync();
    const QString file = Prefs::instance().filePath();
    EXPECT_EQ(modeOf(file), 0600);
    Prefs::instance().setString("token", "def");
    Prefs::instance().sync();
    EXPECT_EQ(modeOf(file), 0600);

    // A file left readable by an earlier version is closed at the next start.
    Prefs::reset();
    // The mode is loosened while no store is loaded; the read below starts a new one, which must
    // both keep the token and bring 0644 back to 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    EXPECT_EQ(Prefs::instance().getString("token"), "def");
    EXPECT_EQ(modeOf(file), 0600);
}
#endif

} // namespace
} // namespace tillora
