/*
 * Keeps one process-wide pointer to the installed upkeep object, with a fallback that reports no
 * backup and no newer version.
 */
#include "desk/desk_upkeep.h"

namespace tillora {

namespace {

class NoUpkeep final : public DeskUpkeep {
public:
    std::optional<QString> lastBackup() const override { return std::nullopt; }
    std::optional<Json> newerVersion() const override { return std::nullopt; }
};

const DeskUpkeep*& installed() {
    static const DeskUpkeep* upkeep = nullptr;
    return upkeep;
}

} // namespace

const DeskUpkeep& DeskUpkeep::current() {
    static const NoUpkeep none;
    const DeskUpkeep* upkeep = installed();
    return upkeep ? *upkeep : none;
}

// Stores only the pointer, so the object must outlive its use; null brings the fallback back.
void DeskUpkeep::install(const DeskUpkeep* upkeep) { installed() = upkeep; }

} // namespace tillora
