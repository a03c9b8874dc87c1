#pragma once

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tillora::test {

// Waits (up to 30 s) until a picker's rows for the text typed last have come
// from its worker and are shown (a PickerSheet or a MedicinePickerField).
template <typename Picker>
void settlePicker(Picker* picker) {
    QElapsedTimer waited;
    waited.start();
    while (picker->searching() && waited.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(picker->searching()) << "the picker's read did not land";
    QApplication::processEvents();
}

} // namespace tillora::test
