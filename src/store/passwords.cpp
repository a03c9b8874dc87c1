#include "store/passwords.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace tillora {

namespace {
QByteArray randomBytes(int n) {
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + n));
    return bytes;
}
} // namespace

QString hashPassword(const QString& password, const QString& salt) {
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt.toUtf8(), kPasswordIterations, 32);
    return salt + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

QString newSalt() { return QString::fromLatin1(randomBytes(16).toBase64()); }

QString hashPassword(const QString& password) { return hashPassword(password, newSalt()); }

bool checkPassword(const QString& password, const Json& stored) {
    if (!stored.is_string()) return false;
    const QString value = QString::fromStdString(stored.get<std::string>());
    const qsizetype dollar = value.indexOf(QLatin1Char('$'));
    if (dollar < 0) return false;
    const QByteArray want = value.toUtf8();
    const QByteArray got = hashPassword(password, value.left(dollar)).toUtf8();
    // Compared in constant time: how far two keys agree must not show.
    if (want.size() != got.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < want.size(); ++i) diff |= static_cast<unsigned char>(want[i] ^ got[i]);
    return diff == 0;
}

std::string newTokenText() {
    return randomBytes(32).toBase64(QByteArray::Base64UrlEncoding).toStdString();
}

std::string tokenDigest(const std::string& token) {
    return QCryptographicHash::hash(QByteArray::fromStdString(token), QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace tillora
