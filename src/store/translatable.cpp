/*
 * Fills numbered templates and remembers the results, so that a finished text can be traced back
 * to its template and arguments. The memory is shared by all threads under one lock and holds a
 * bounded number of texts, the earliest made leaving first.
 */
#include "store/translatable.h"

#include <QHash>

#include <deque>
#include <mutex>

namespace tillora {

namespace {

constexpr size_t kRemembered = 256;

struct Made {
    std::mutex lock;
    QHash<QString, std::pair<QString, QStringList>> byText;
    std::deque<QString> order;
};

Made& made() {
    static Made m;
    return m;
}

} // namespace

QString tlFillOnly(const QString& pattern, const QStringList& arguments) {
    QString out;
    out.reserve(pattern.size() + 16);
    for (qsizetype at = 0; at < pattern.size(); ++at) {
        const QChar c = pattern[at];
        // One digit is read: "%12" is argument 1 followed by "2". "%0", or a number beyond the
        // arguments, stays as written.
        if (c == QLatin1Char('%') && at + 1 < pattern.size() && pattern[at + 1] >= QLatin1Char('1') && pattern[at + 1] <= QLatin1Char('9')) {
            const qsizetype index = pattern[at + 1].digitValue() - 1;
            if (index < arguments.size()) {
                out += arguments[index];
                ++at;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString tlFill(const QString& pattern, const QStringList& arguments) {
    const QString out = tlFillOnly(pattern, arguments);
    if (!arguments.isEmpty() && out != pattern) {
        Made& m = made();
        const std::lock_guard<std::mutex> hold(m.lock);
        // A text made again keeps its place in the order, so order and byText hold the same keys;
        // only its template and arguments are replaced.
        if (!m.byText.contains(out)) {
            m.order.push_back(out);
            if (m.order.size() > kRemembered) {
                m.byText.remove(m.order.front());
                m.order.pop_front();
            }
        }
        m.byText.insert(out, {pattern, arguments});
    }
    return out;
}

std::optional<std::pair<QString, QStringList>> tlFilledFrom(const QString& text) {
    Made& m = made();
    const std::lock_guard<std::mutex> hold(m.lock);
    const auto it = m.byText.constFind(text);
    if (it == m.byText.constEnd()) return std::nullopt;
    // The pair is copied out while the lock is still held.
    return *it;
}

} // namespace tillora
