// Windows part of the secret layer: the system's data protection (DPAPI) seals
// a secret for the signed-in Windows user; nothing of the key is ours to keep.
#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QByteArray>

#include <optional>

#include <windows.h>

#include <dpapi.h>

#ifdef _MSC_VER
#pragma comment(lib, "crypt32.lib")
#endif

namespace tillora::secrets_detail {

namespace {

std::optional<QByteArray> run(const QByteArray& in, bool sealing) {
    DATA_BLOB input{static_cast<DWORD>(in.size()), reinterpret_cast<BYTE*>(const_cast<char*>(in.constData()))};
    DATA_BLOB output{0, nullptr};
    const BOOL ok = sealing ? CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                            : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                                 &output);
    if (!ok) return std::nullopt;
    QByteArray result(reinterpret_cast<const char*>(output.pbData), static_cast<qsizetype>(output.cbData));
    if (!sealing) SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return result;
}

} // namespace

std::optional<QByteArray> seal(const QByteArray& plain) { return run(plain, true); }
std::optional<QByteArray> open(const QByteArray& sealed) { return run(sealed, false); }

} // namespace tillora::secrets_detail

#endif
