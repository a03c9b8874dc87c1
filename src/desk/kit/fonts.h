#pragma once

#include <QFont>
#include <QString>

namespace tillora {

// Sizes in the kit are logical pixels; Qt fonts take points.
inline double deskPt(double px) { return px * 0.75; }

// Registers the Poppins weights the kit uses (400, 500, 600, 700, 800) from
// the installed font package. Each weight registers as a family of its own
// ("Poppins", "Poppins Medium", "Poppins SemiBold", "Poppins Bold",
// "Poppins ExtraBold"). Runs once; answers whether Poppins is available.
bool loadDeskFonts();
// Whether the package carries the body text's font (DejaVu Sans), which the
// program then uses for its body text whatever the system's own font is.
bool deskBodyFontShipped();
QString deskBodyFamily();

// The file of one Poppins weight among the assets (it may be missing).
QString poppinsFile(int weight);

// Poppins at a weight and a size in logical pixels, DejaVu Sans where Poppins
// is missing. Weights between the loaded ones take the nearest below.
QFont poppins(int weight, double size);

// The toolkit's default family at a size in logical pixels and a weight.
QFont deskFont(double size, int weight = 400);

// The regular Poppins for PDFs, loaded from the assets on every call. A
// missing or unreadable file raises UserError; there is no fallback.
QFont loadOfflinePdfFont();

} // namespace tillora
