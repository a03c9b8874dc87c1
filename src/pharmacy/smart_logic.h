#pragma once

namespace tillora {
} // namespace tillora
