// Test support: steps of a test written as helper functions.
#pragma once

#include <QTest>

// Runs a helper that checks with QVERIFY or QCOMPARE, and ends the test
// function at the helper's first failure, as a failing QVERIFY in the test
// itself would: a failing check inside a helper only ends the helper, and
// the test would go on typing into the wrong control.
#define VERIFY_STEP(helperCall)                                                                                        \
    do {                                                                                                               \
        helperCall;                                                                                                    \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)
