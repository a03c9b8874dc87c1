#include "desk/kit/fonts.h"

#include "store/assets.h"
#include "store/errors.h"
#include "store/translatable.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>

#include <array>

namespace tillora {

namespace {

struct Weight {
    int weight;
    const char* family;
};

// The weights the kit draws with, and the family each registers as.
constexpr std::array<Weight, 5> kWeights{{
    {400, "Poppins"},
    {500, "Poppins Medium"},
    {600, "Poppins SemiBold"},
    {700, "Poppins Bold"},
    {800, "Poppins ExtraBold"},
}};

const QString kFallback = QStringLiteral("DejaVu Sans");

// The family each weight's file registered as: a file names its own family,
// and not every weight has one of its own (the bold file is "Poppins" with the
// Bold style), so the names are taken from the files once they are loaded.
std::array<QString, kWeights.size()>& registeredFamilies() {
    static std::array<QString, kWeights.size()> families;
    return families;
}

QString familyFor(int weight) {
    size_t at = 0;
    for (size_t i = 0; i < kWeights.size(); ++i)
        if (kWeights[i].weight <= weight) at = i;
    const QString& registered = registeredFamilies()[at];
    return registered.isEmpty() ? QString::fromLatin1(kWeights[at].family) : registered;
}

bool& bodyShippedFlag() {
    static bool shipped = false;
    return shipped;
}

bool& loadedFlag() {
    static bool loaded = false;
    return loaded;
}

} // namespace

QString poppinsFile(int weight) {
    const QString woff = Assets::path(
        QStringLiteral("fonts/node_modules/@fontsource/poppins/files/poppins-latin-%1-normal.woff").arg(weight));
    // A TrueType copy beside it is taken first: the packages for systems whose
    // font loader cannot read WOFF carry one.
    QString ttf = woff;
    ttf.replace(ttf.size() - 4, 4, QStringLiteral("ttf"));
    return QFileInfo::exists(ttf) ? ttf : woff;
}

bool loadDeskFonts() {
    static bool tried = false;
    if (tried) return loadedFlag();
    tried = true;
    bool any = false;
    for (size_t i = 0; i < kWeights.size(); ++i) {
        const int id = QFontDatabase::addApplicationFont(poppinsFile(kWeights[i].weight));
        if (id < 0) continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) registeredFamilies()[i] = families.front();
        if (kWeights[i].weight == 400) any = true;
    }
    // A package that carries the body text's font (where the system has
    // none of its own by that name) has it registered too.
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const QString path = Assets::path(QStringLiteral("fonts/dejavu/") + QLatin1String(face));
        if (QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) bodyShippedFlag() = true;
    }
    loadedFlag() = any;
    return any;
}

bool deskBodyFontShipped() {
    loadDeskFonts();
    return bodyShippedFlag();
}

QString deskBodyFamily() { return kFallback; }

QFont poppins(int weight, double size) {
    loadDeskFonts();
    QFont font;
    font.setFamilies({familyFor(weight), kFallback});
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setPointSizeF(deskPt(size));
    return font;
}

QFont deskFont(double size, int weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(deskPt(size));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont loadOfflinePdfFont() {
    const QString path = poppinsFile(400);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(tlFill(TLT("The font file %1 could not be read."), {path}));
    const QByteArray bytes = file.readAll();
    // The same bytes are registered once, so printing many labels does not
    // fill the font database with copies.
    static QByteArray registeredBytes;
    static int registeredId = -1;
    if (registeredId < 0 || bytes != registeredBytes) {
        if (registeredId >= 0) QFontDatabase::removeApplicationFont(registeredId);
        registeredId = QFontDatabase::addApplicationFontFromData(bytes);
        registeredBytes = registeredId >= 0 ? bytes : QByteArray();
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(registeredId);
    if (registeredId < 0 || families.isEmpty())
        throw UserError(tlFill(TLT("The font file %1 is not a font."), {path}));
    QFont font(families.front());
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace tillora
