#pragma once

#include <QSet>
#include <QString>

namespace tillora::test {

// The module ids whose screens may still read on the UI thread (kept in
// screens_open_test.cpp, which holds that the list only shrinks); the test of
// the reloads after a write reads the same list.
const QSet<QString>& stillReadOnUiThread();

} // namespace tillora::test
