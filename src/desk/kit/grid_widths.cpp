#include "desk/kit/grid.h"
#include "desk/kit/fonts.h"
#include "desk/kit/grid_parts.h"

#include <QHeaderView>

#include <algorithm>
#include <array>
#include <cmath>

// How the grid shares its width among its columns: the figures and codes
// read whole first, then every header and short text, then the names.

namespace tillora {

namespace {

// Each column keeps at least this width while it gives room to others.
constexpr double kTextFloor = 64;

// Where a header may take a second line: at a space before a word, never
// before a lone sign ("/", "&") or its sort arrow.
std::vector<int> headerBreaks(const QString& text) {
    std::vector<int> out;
    for (int i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char(' ')) continue;
        const int end = text.indexOf(QLatin1Char(' '), i + 1);
        const QString next = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
        if (std::any_of(next.begin(), next.end(), [](QChar c) { return c.isLetterOrNumber(); })) out.push_back(i);
    }
    return out;
}

// The header on two lines at the break whose longer line is the shortest,
// with that line's width; the whole header and its width when it has no break.
std::pair<QString, int> twoLineHeader(const QString& text, const QFontMetrics& fm) {
    std::pair<QString, int> best{text, fm.horizontalAdvance(text)};
    for (const int at : headerBreaks(text)) {
        const int w = std::max(fm.horizontalAdvance(text.left(at)), fm.horizontalAdvance(text.mid(at + 1)));
        if (w < best.second) best = {text.left(at) + QLatin1Char('\n') + text.mid(at + 1), w};
    }
    return best;
}

} // namespace

QString DeskGrid::shownHeader(int visibleColumn) const {
    // The header as drawn: whole on one line where it fits (less 10 pixels
    // of padding each side, see the style sheet), else on two lines broken
    // at a space, else cut with an ellipsis (whole in its tooltip).
    const QHeaderView* head = table->horizontalHeader();
    const QString text = headerText(visibleColumn);
    const QFontMetrics fm(head->font());
    const int room = head->sectionSize(visibleColumn) - 20;
    if (fm.horizontalAdvance(text) <= room) return text;
    const auto [lines, width] = twoLineHeader(text, fm);
    if (width <= room) return lines;
    return fm.elidedText(text, Qt::ElideRight, std::max(0, room));
}

void DeskGrid::layoutColumns() {
    if (shown.empty()) return;
    const int total = table->viewport()->width();
    double fixed = 0;
    int flexSum = 0;
    for (int i = 0; i < visibleCount(); ++i) {
        const DeskCol& c = visibleColumn(i);
        if (c.width)
            fixed += *c.width;
        else
            flexSum += std::max(0, c.flex);
    }
    const double free = std::max(0.0, total - fixed);
    std::vector<double> widths(static_cast<size_t>(visibleCount()));
    for (int i = 0; i < visibleCount(); ++i) {
        const DeskCol& c = visibleColumn(i);
        widths[static_cast<size_t>(i)] = c.width ? *c.width : (flexSum > 0 ? free * std::max(0, c.flex) / flexSum : 0);
    }
    // A figure is never cut: a column of figures wider than its share takes
    // the room it needs from the text columns (whose texts end with an
    // ellipsis, whole in their tooltip), each kept at least kTextFloor wide.
    // Then a column of codes read whole takes what it needs from the other
    // text columns in the same way, out of what the figures left.
    // Measured again when the font changed since (a style sheet applied when
    // the grid is put into its page).
    if (!figuresMeasured || figureWidths.size() != shown.size() || table->font() != measuredFont) measureFigures();
    for (const bool codes : {false, true}) {
        const auto claims = [&](int i) { return codes ? visibleColumn(i).whole && !visibleColumn(i).numeric
                                                      : visibleColumn(i).numeric; };
        const auto gives = [&](int i) {
            const DeskCol& c = visibleColumn(i);
            return !c.numeric && !c.width && !(codes && c.whole);
        };
        double wanted = 0;
        std::vector<double> grow(widths.size(), 0);
        for (int i = 0; i < visibleCount(); ++i) {
            if (!claims(i)) continue;
            const double need = figureWidths[static_cast<size_t>(i)] + 22.0;
            if (need > widths[static_cast<size_t>(i)]) {
                grow[static_cast<size_t>(i)] = need - widths[static_cast<size_t>(i)];
                wanted += grow[static_cast<size_t>(i)];
            }
        }
        if (wanted <= 0) continue;
        // What a column can give: a text column down to kTextFloor; in the
        // figures' turn also a shared column of short figures (a column of
        // zeros beside one of twelve figures) down to its widest figure,
        // never below kTextFloor.
        std::vector<double> floorOf(widths.size(), -1);
        for (int i = 0; i < visibleCount(); ++i) {
            const DeskCol& c = visibleColumn(i);
            if (gives(i)) floorOf[static_cast<size_t>(i)] = kTextFloor;
            else if (!codes && c.numeric && !c.width && grow[static_cast<size_t>(i)] <= 0)
                floorOf[static_cast<size_t>(i)] = std::max(kTextFloor, figureWidths[static_cast<size_t>(i)] + 22.0);
        }
        double spare = 0;
        for (int i = 0; i < visibleCount(); ++i)
            if (floorOf[static_cast<size_t>(i)] >= 0)
                spare += std::max(0.0, widths[static_cast<size_t>(i)] - floorOf[static_cast<size_t>(i)]);
        const double given = std::min(wanted, spare);
        if (given <= 0) continue;
        for (int i = 0; i < visibleCount(); ++i) {
            double& w = widths[static_cast<size_t>(i)];
            const double floor = floorOf[static_cast<size_t>(i)];
            if (claims(i) && grow[static_cast<size_t>(i)] > 0) w += grow[static_cast<size_t>(i)] * given / wanted;
            else if (floor >= 0) w -= std::max(0.0, w - floor) * given / spare;
        }
    }
    shareTextRoom(widths);
    QHeaderView* head = table->horizontalHeader();
    for (int i = 0; i < visibleCount(); ++i)
        head->resizeSection(i, std::max(24, static_cast<int>(std::ceil(widths[static_cast<size_t>(i)]))));
    // A header on two lines makes the header row tall enough for both.
    bool twoLines = false;
    for (int i = 0; i < visibleCount(); ++i) twoLines = twoLines || shownHeader(i).contains(QLatin1Char('\n'));
    head->setFixedHeight(twoLines ? std::max(38, 2 * QFontMetrics(head->font()).lineSpacing() + 14) : 38);
}

void DeskGrid::shareTextRoom(std::vector<double>& widths) const {
    // No text is cut while its row has room: a column narrower than its
    // header or its widest cell takes what the others have beyond their own
    // and beyond kTextFloor (a short "Status" column gives to a long "Bought
    // from" header), the smallest wants first, so a header or a date reads
    // whole before a long name takes the rest. Then, where the row has no room left, a
    // short column (a header, a date, a count) still cut takes from a column
    // of names, which ends with an ellipsis and keeps its whole text in the
    // tooltip, down to kNameFloor.
    constexpr double kShortNeed = 160, kNameFloor = 140;
    const QFontMetrics headMetrics(table->horizontalHeader()->font());
    std::vector<double> need(widths.size(), 0);
    std::vector<size_t> cut;
    double room = 0;
    for (int i = 0; i < visibleCount(); ++i) {
        // A column of a set width (sized for its English texts) may grow for
        // longer ones, and never gives.
        const bool set = visibleColumn(i).width.has_value();
        const size_t k = static_cast<size_t>(i);
        need[k] = std::max(headMetrics.horizontalAdvance(headerText(i)) + 20.0,
                           static_cast<double>(cellNeeds.size() > k ? cellNeeds[k] : 0));
        if (need[k] > widths[k]) cut.push_back(k);
        else if (!set) room += std::max(0.0, widths[k] - std::max(need[k], kTextFloor));
    }
    std::sort(cut.begin(), cut.end(), [&](size_t a, size_t b) { return need[a] - widths[a] < need[b] - widths[b]; });
    double given = 0;
    for (const size_t k : cut) {
        const double take = std::min(need[k] - widths[k], room - given);
        if (take <= 0) break;
        widths[k] += take;
        given += take;
    }
    if (given > 0)
        for (int i = 0; i < visibleCount(); ++i) {
            const size_t k = static_cast<size_t>(i);
            const double keeps = std::max(need[k], kTextFloor);
            if (!visibleColumn(i).width && keeps < widths[k] && std::find(cut.begin(), cut.end(), k) == cut.end())
                widths[k] -= (widths[k] - keeps) * given / room;
        }
    const auto isName = [&](size_t k) {
        const DeskCol& c = visibleColumn(static_cast<int>(k));
        return !c.numeric && !c.whole && !c.width && need[k] > kShortNeed;
    };
    for (const size_t k : cut) {
        if (need[k] > kShortNeed || widths[k] >= need[k]) continue;
        for (size_t n = 0; n < widths.size() && widths[k] < need[k]; ++n) {
            if (n == k || !isName(n) || widths[n] <= kNameFloor) continue;
            const double take = std::min(need[k] - widths[k], widths[n] - kNameFloor);
            widths[n] -= take;
            widths[k] += take;
        }
    }
    // No header is ever cut: each column keeps its header's width. What that
    // takes beyond the list's width comes first from the room other columns
    // have beyond their header and their widest text, then from the columns
    // of names (down to kNameFloor, then down to kTextFloor, never below
    // their own header).
    // Where the names have no more to give (many columns at the smallest
    // window), headers take a second line, broken at a space, the widest
    // saving first: such a column gives down to the longer line of its
    // header, never below its widest figure, date or code, and what is freed
    // beyond the need goes back to the names. Only where that is still too
    // wide does the list scroll sideways.
    const size_t count = widths.size();
    const auto cellNeed = [&](size_t k) { return cellNeeds.size() > k ? static_cast<double>(cellNeeds[k]) : 0.0; };
    std::vector<double> header(count, 0), wrapped(count, 0);
    double over = -table->viewport()->width();
    for (size_t k = 0; k < count; ++k) {
        const int i = static_cast<int>(k);
        const DeskCol& c = visibleColumn(i);
        header[k] = headMetrics.horizontalAdvance(headerText(i)) + 20.0;
        widths[k] = std::ceil(std::max(widths[k], header[k]));
        const double twoLines = twoLineHeader(headerText(i), headMetrics).second + 20.0;
        const double cells = isName(k) ? kTextFloor : cellNeed(k);
        wrapped[k] = std::ceil(std::max({twoLines, cells, c.width ? *c.width : 0.0}));
        over += widths[k];
    }
    const auto give = [&](size_t n, double floor) {
        const double take = std::min(over, std::floor(widths[n] - floor));
        if (take <= 0) return;
        widths[n] -= take;
        over -= take;
    };
    for (size_t n = 0; n < count && over > 0; ++n)
        if (!isName(n) && !visibleColumn(static_cast<int>(n)).width) give(n, std::max(header[n], cellNeed(n)));
    for (const double floor : {kNameFloor, kTextFloor})
        for (size_t n = 0; n < count && over > 0; ++n)
            if (isName(n)) give(n, std::max(floor, header[n]));
    if (over > 0) {
        std::vector<size_t> byGain(count);
        for (size_t k = 0; k < count; ++k) byGain[k] = k;
        std::stable_sort(byGain.begin(), byGain.end(),
                         [&](size_t a, size_t b) { return widths[a] - wrapped[a] > widths[b] - wrapped[b]; });
        for (const size_t k : byGain) {
            if (over <= 0 || wrapped[k] >= header[k] || widths[k] <= wrapped[k]) continue;
            over -= widths[k] - wrapped[k];
            widths[k] = wrapped[k];
        }
        for (size_t n = 0; n < count && over < 0; ++n) {
            if (!isName(n) || widths[n] >= cellNeed(n)) continue;
            const double back = std::min(-over, cellNeed(n) - widths[n]);
            widths[n] += back;
            over += back;
        }
    }
    for (size_t n = 0; n < count && over > 0; ++n)
        if (isName(n)) give(n, std::max(kTextFloor, wrapped[n]));
}

namespace {

// Text widths in one font, first estimated from the advances of single
// characters (kept per character), then measured whole only for the texts
// that may be the widest: shaping every text of hundreds of rows is what
// made a grid slow to fill.
class FigureMeter {
public:
    explicit FigureMeter(const QFont& font) : metrics(font) { ascii.fill(-1); }
    int estimate(const QString& text) {
        int w = 0;
        for (const QChar ch : text) {
            const ushort u = ch.unicode();
            if (u < ascii.size()) {
                int& a = ascii[u];
                if (a < 0) a = metrics.horizontalAdvance(ch);
                w += a;
            } else {
                w += metrics.horizontalAdvance(ch);
            }
        }
        return w;
    }
    int exact(const QString& text) const { return metrics.horizontalAdvance(text); }

private:
    QFontMetrics metrics;
    std::array<int, 128> ascii{};
};

} // namespace

void DeskGrid::measureFigures() {
    figureWidths.assign(shown.size(), 0);
    cellNeeds.assign(shown.size(), 0);
    figuresMeasured = true;
    measuredFont = table->font();
    const int sample = std::min(rowCount(), 300);
    if (sample == 0) return;
    const QFont& plain = measuredFont;
    QFont bold = plain;
    bold.setWeight(QFont::DemiBold);
    FigureMeter plainMeter(plain), boldMeter(bold);
    // Kerning moves a whole text's width from the sum of its characters by
    // a few pixels at most: every text within this of the widest estimate
    // is measured whole.
    constexpr int kKerningSlack = 6;
    constexpr int kNameSample = 60;
    struct Text {
        QString text;
        bool bold;
        int estimate;
    };
    std::vector<Text> texts;
    texts.reserve(static_cast<size_t>(sample));
    const QFontMetrics subMetrics(deskFont(11.5)), pillMetrics(deskFont(11.5, 700));
    for (int i = 0; i < visibleCount(); ++i) {
        // Every column is measured: the figures and codes for the room they
        // claim, every column for the room it could give (see layoutColumns).
        const bool figures = visibleColumn(i).numeric || visibleColumn(i).whole;
        texts.clear();
        int widestEstimate = 0, otherNeed = 0;
        // A column of names is read over the rows of the first screens only:
        // its width is only shared out, and a longer name further down ends
        // with an ellipsis, whole in its tooltip.
        const int rows = figures ? sample : std::min(sample, kNameSample);
        for (int row = 0; row < rows; ++row) {
            DeskCell cell = cellAt(row, i);
            if (cell.text.isEmpty() || cell.checked || !cell.buttons.empty() || cell.bar) continue;
            // The second line is drawn cut wherever its exact (fractional)
            // width passes the room, a pixel beyond its rounded width.
            if (!cell.sub.isEmpty()) otherNeed = std::max(otherNeed, subMetrics.horizontalAdvance(cell.sub) + 22);
            if (cell.pill) {
                // A pill keeps 10 pixels each side of its text (see paintPill).
                otherNeed = std::max(otherNeed, pillMetrics.horizontalAdvance(cell.text) + 40);
                continue;
            }
            const int e = (cell.bold ? boldMeter : plainMeter).estimate(cell.text);
            widestEstimate = std::max(widestEstimate, e);
            texts.push_back({std::move(cell.text), cell.bold, e});
        }
        int widest = 0;
        for (const Text& t : texts)
            if (t.estimate + kKerningSlack >= widestEstimate)
                widest = std::max(widest, (t.bold ? boldMeter : plainMeter).exact(t.text));
        if (figures) figureWidths[static_cast<size_t>(i)] = widest;
        cellNeeds[static_cast<size_t>(i)] = std::max(otherNeed, widest ? widest + (figures ? 22 : 20) : 0);
    }
}

} // namespace tillora
