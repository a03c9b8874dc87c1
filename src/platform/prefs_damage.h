#pragma once

#include <QString>

#include <optional>

namespace tillora::PrefsDamage {

// A preferences file found damaged as the store opened (bytes that are no
// settings: a write cut off by a power cut) is moved aside and the store
// starts empty, every setting back to its default. The path it was moved
// to, once: the first caller reports it.
std::optional<QString> take();

} // namespace tillora::PrefsDamage
