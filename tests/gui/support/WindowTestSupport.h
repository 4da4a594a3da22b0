#pragma once
// Helpers of the window tests: controls found by objectName, a window shown and on screen.
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace marvex::test {

// A control of a window, found by its objectName.
template <typename W>
W* child(QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Shows a window and waits until it is on screen.
inline void showAndWait(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

} // namespace marvex::test
