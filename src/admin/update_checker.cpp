#include "admin/update_checker.h"

namespace tillora {

UpdateChecker& UpdateChecker::instance() {
    static UpdateChecker checker;
    return checker;
}

} // namespace tillora
