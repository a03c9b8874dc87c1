#pragma once

// Whether a text reads as English: the common English words and the test on
// them, shared by the Swahili walks (over the widgets' texts) and the
// acceptance scenario that reads a Swahili window off its pictures.
#include <QRegularExpression>
#include <QString>

#include <set>

namespace tillora::test {

// Common English words: a text of two or more words holding one of them
// reads as English. None of them is a Swahili word.
inline const std::set<QString>& englishWords() {
    static const std::set<QString> words = [] {
        std::set<QString> w;
        for (const char* word :
             {"the", "and", "of", "to", "for", "no", "is", "in", "an", "not", "this", "that", "these", "your",
              "you", "with", "all", "new", "add", "open", "save", "by", "on", "at", "or", "from", "are", "be",
              "will", "has", "have", "was", "it", "its", "per", "each", "none", "yet", "here", "there", "what",
              "who", "when", "how", "more", "than", "day", "days", "today", "sale", "sales", "stock", "customer",
              "customers", "medicine", "medicines", "total", "paid", "cash", "items", "item", "name", "show",
              "search", "print", "export", "enter", "choose", "select", "close", "cancel", "delete", "edit",
              "back", "report", "list", "number", "price", "amount", "due", "out", "up", "off", "any", "only",
              "can", "nothing", "yes", "set", "use", "send", "see", "one", "two", "first", "last", "month",
              "week", "year", "since", "before", "after", "into", "over", "under", "without", "check", "find",
              "record", "recorded", "expenses", "expense", "income", "debt", "debts", "owed", "balance", "left",
              "rows", "row", "accounts", "account", "qty", "cost", "profit", "supplier", "suppliers", "payment",
              "payments", "date", "time", "type", "note", "notes", "phone", "period", "reason", "user", "users",
              "staff", "shift", "counted", "expected", "opening", "closing", "refund", "return", "returns",
              "invoice", "invoices", "order", "orders", "receipt", "settings", "password", "email", "business",
              "pharmacy", "patient", "patients", "dose", "weight", "major", "minor", "moderate", "interaction",
              "interactions", "found", "empty", "loading", "try", "again", "again.", "also", "then", "must",
              "may", "should", "do", "does", "did", "been", "being", "were", "which", "their", "our", "my",
              "we", "they", "he", "she", "his", "her", "if", "so", "but", "as", "about", "between", "every",
              "other", "some", "most", "less", "least", "very", "just", "still", "already", "pay", "paying"})
            w.insert(QString::fromLatin1(word));
        return w;
    }();
    return words;
}

// Two or more words, and at least two of them (or half of them) common
// English words: a Swahili sentence that names a key ("bonyeza Enter") or a
// brand stays Swahili.
inline bool readsEnglish(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    int words = 0, common = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured(0);
        ++words;
        if (englishWords().count(w.toLower())) ++common;
    }
    return words >= 2 && common > 0 && (common >= 2 || 2 * common >= words);
}

} // namespace tillora::test
