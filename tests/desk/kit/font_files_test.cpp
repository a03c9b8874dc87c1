// The font files the program loads: the WOFF files installed by the set-up,
// or a TrueType copy beside them where the package carries one (Windows'
// font loader reads no WOFF; the package's build unpacks each weight with
// scripts/windows/woff_to_ttf.py).

#include "desk/kit/fonts.h"
#include "store/assets.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>

namespace tillora::test {

namespace {

// Relative to the assets root, in the folder layout of the installed npm package.
const char* const kFontsFolder = "fonts/node_modules/@fontsource/poppins/files";

// Runs the package's converter; its exit code.
int convert(const QString& in, const QString& out) {
    QProcess process;
    process.start(QStringLiteral("python3"), {QStringLiteral(TILLORA_SCRIPTS_DIR "/windows/woff_to_ttf.py"), in, out});
    // A converter that does not start, runs longer than a minute or crashes gives -1, which keeps
    // those cases apart from its own exit code 1 for a refused file.
    if (!process.waitForFinished(60000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The assets root is shared by the whole process. Clearing it in the destructor also covers a test
// that leaves early through a failed ASSERT, so the next test finds the installed fonts again.
class AssetsRoot {
public:
    explicit AssetsRoot(const QString& root) { Assets::setRoot(root); }
    ~AssetsRoot() { Assets::setRoot(QString()); }
};

} // namespace

TEST(FontFiles, a_truetype_copy_beside_the_woff_is_taken_first) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const AssetsRoot root(dir.path());
    const QString folder = dir.filePath(QString::fromLatin1(kFontsFolder));
    const QString woff = folder + "/poppins-latin-600-normal.woff";
    const QString ttf = folder + "/poppins-latin-600-normal.ttf";

    // One byte is enough, because the choice depends on which files exist and not on what they
    // contain.
    writeFile(woff, "w");
    EXPECT_EQ(poppinsFile(600), woff);
    writeFile(ttf, "t");
    EXPECT_EQ(poppinsFile(600), ttf);
    // Only the weight asked for: another weight's copy is not borrowed.
    EXPECT_EQ(poppinsFile(400), folder + "/poppins-latin-400-normal.woff");
}

TEST(FontFiles, the_packages_truetype_copy_is_the_same_font_as_the_woff) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int weight : {400, 600, 800}) {
        SCOPED_TRACE(weight);
        const QString woff = poppinsFile(weight);
        ASSERT_TRUE(woff.endsWith(".woff") && QFileInfo::exists(woff)) << "Poppins is installed by scripts/setup.sh";
        const QString ttf = dir.filePath(QStringLiteral("%1.ttf").arg(weight));
        ASSERT_EQ(convert(woff, ttf), 0);
        const QByteArray bytes = readFile(ttf);
        // A TrueType file, which every font loader reads.
        ASSERT_GE(bytes.size(), 12);
        // The length is given because the signature contains zero bytes, at which a plain string
        // literal would end.
        EXPECT_EQ(bytes.left(4), QByteArray("\x00\x01\x00\x00", 4));

        const int fromWoff = QFontDatabase::addApplicationFontFromData(readFile(woff));
        const int fromTtf = QFontDatabase::addApplicationFontFromData(bytes);
        ASSERT_GE(fromWoff, 0);
        ASSERT_GE(fromTtf, 0) << "the unpacked file is not a font";
        EXPECT_EQ(QFontDatabase::applicationFontFamilies(fromTtf), QFontDatabase::applicationFontFamilies(fromWoff));
        // Both copies are taken out again, so the fonts of one weight are not still registered
        // while the next is compared.
        QFontDatabase::removeApplicationFont(fromWoff);
        QFontDatabase::removeApplicationFont(fromTtf);
    }
}

TEST(FontFiles, the_converter_refuses_what_is_not_a_whole_woff) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray woff = readFile(poppinsFile(400));
    ASSERT_FALSE(woff.isEmpty()) << "Poppins is installed by scripts/setup.sh";
    // The second case is a real WOFF with its first four bytes replaced, and the third keeps a
    // valid start but lacks half of its data.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"a TrueType file", QByteArray("\x00\x01\x00\x00", 4) + woff.mid(4)},
        {"cut short", woff.left(woff.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = dir.filePath("in.woff");
        const QString out = dir.filePath("out.ttf");
        // An output left by an earlier case would make the check below meaningless.
        QFile::remove(out);
        writeFile(in, c.bytes);
        // Exactly 1, so a converter that never ran, which gives -1, does not pass for a refusal.
        EXPECT_EQ(convert(in, out), 1);
        EXPECT_FALSE(QFileInfo::exists(out)) << "nothing half-written";
    }
}

} // namespace tillora::test
