#include "platform/prefs.h"
#include "platform/prefs_damage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "platform/app_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace tillora {

namespace {

std::unique_ptr<Prefs>& slot() {
    static std::unique_ptr<Prefs> prefs;
    return prefs;
}

QString prefsFile() {
    QString support = AppFolders::appSupport();
    if (support.isEmpty()) support = QDir::homePath();
    // The file stands beside the data folder: "<support>.prefs.ini".
    QFileInfo info(support);
    return info.absoluteDir().filePath(info.fileName() + QStringLiteral(".prefs.ini"));
}

// The file holds the sign-in token and the program's settings: only its owner
// may read it. It is made private before the first write; later writes go
// through a replacement file that takes over the mode of the one it replaces.
QString privateFile(const QString& path) {
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile made(path);
        made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    AppFolders::keepPrivate(path);
    return path;
}

std::optional<QString>& damagedAside() {
    static std::optional<QString> aside;
    return aside;
}

// Whether the file holds what no INI writer writes: a NUL byte (the zeros a
// cut-off write leaves) or a line that is neither a section, a comment nor a
// key with its value. QSettings would read such a file as empty without a word.
bool damagedFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    if (bytes.contains('\0')) return true;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('[') || line.startsWith(';') || line.startsWith('#')) continue;
        if (!line.contains('=')) return true;
    }
    return false;
}

// A damaged file moved aside beside it ("....prefs.ini.damaged"), so
// the store starts afresh and the file stays for anyone who wants it.
QString openedFile() {
    const QString path = prefsFile();
    if (QFileInfo::exists(path) && damagedFile(path)) {
        QString aside = path + QStringLiteral(".damaged");
        for (int n = 2; QFileInfo::exists(aside); ++n) aside = path + QStringLiteral(".damaged-%1").arg(n);
        if (QFile::rename(path, aside)) damagedAside() = aside;
        else qWarning("The damaged preferences %s could not be moved aside", qPrintable(path));
    }
    return privateFile(path);
}

} // namespace

Prefs::Prefs() : settings(std::make_unique<QSettings>(openedFile(), QSettings::IniFormat)) {}

std::optional<QString> PrefsDamage::take() {
    std::optional<QString> aside;
    std::swap(aside, damagedAside());
    return aside;
}

Prefs::~Prefs() = default;

Prefs& Prefs::instance() {
    auto& prefs = slot();
    if (!prefs) prefs.reset(new Prefs());
    return *prefs;
}

void Prefs::reset() {
    auto& prefs = slot();
    if (prefs) prefs->sync();
    prefs.reset();
}

QString Prefs::getString(const QString& key, const QString& fallback) const {
    const QVariant v = settings->value(key);
    return v.isValid() ? v.toString() : fallback;
}

bool Prefs::getBool(const QString& key, bool fallback) const {
    const QVariant v = settings->value(key);
    if (!v.isValid()) return fallback;
    // INI files hold text: "true"/"false" as written by setBool.
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    return fallback;
}

QVariant Prefs::value(const QString& key) const { return settings->value(key); }

bool Prefs::contains(const QString& key) const { return settings->contains(key); }

void Prefs::setString(const QString& key, const QString& value) { settings->setValue(key, value); }

void Prefs::setBool(const QString& key, bool value) { settings->setValue(key, value); }

// Lists are kept as one JSON array text, so an empty list stays distinct from
// a missing key and no entry's commas or quotes change its meaning.
std::optional<QStringList> Prefs::getList(const QString& key) const {
    const QVariant v = settings->value(key);
    if (!v.isValid()) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8());
    QStringList out;
    if (!doc.isArray()) return out;
    for (const QJsonValue& item : doc.array())
        if (item.isString()) out << item.toString();
    return out;
}

void Prefs::setList(const QString& key, const QStringList& value) {
    settings->setValue(key, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact)));
}

void Prefs::remove(const QString& key) { settings->remove(key); }

void Prefs::sync() { settings->sync(); }

bool Prefs::writeNow(const QString& key, const std::optional<QString>& value) {
    // Settings objects on one file share what they hold in memory, so the
    // store's own object reads the new value at once.
    QSettings own(settings->fileName(), QSettings::IniFormat);
    if (value)
        own.setValue(key, *value);
    else
        own.remove(key);
    own.sync();
    return own.status() == QSettings::NoError;
}

bool Prefs::synced() const { return settings->status() == QSettings::NoError; }

QString Prefs::filePath() const { return settings->fileName(); }

} // namespace tillora
